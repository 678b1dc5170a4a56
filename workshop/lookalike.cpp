#include "workshop/lookalike.h"

namespace olmaro {

namespace {

// What a character becomes; nothing when it stays, an empty text when it goes.
const char16_t* replacement(char16_t c) {
    switch (c) {
        case 0x202F:  // narrow no-break space, before « ; : ! ? » and inside « »
        case 0x2009:  // thin space
        case 0x2007:  // figure space
        case 0x200A:  // hair space
        case 0x2008:  // punctuation space
            return u"\u00A0";
        case 0x2002:  // en space
        case 0x2003:  // em space
        case 0x2004:
        case 0x2005:
        case 0x2006:
        case 0x205F:  // medium mathematical space
            return u" ";
        case 0x200B:  // zero-width space
        case 0x2060:  // word joiner
        case 0xFEFF:  // a byte-order mark inside the text
            return u"";
        case 0x201B:  // reversed single quote
        case 0x2032:  // prime, typed for an apostrophe
            return u"\u2019";
        case 0x201F:  // reversed double quote
        case 0x2033:  // double prime
            return u"\u201D";
        case 0x2010:  // hyphen
        case 0x2011:  // non-breaking hyphen
        case 0x2212:  // minus sign
            return u"-";
        case 0x2012:  // figure dash
            return u"\u2013";
        case 0x2015:  // horizontal bar, a dialogue dash
            return u"\u2014";
        default:
            return nullptr;
    }
}

}  // namespace

QString replaceLookAlikes(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t* with = replacement(c.unicode());
        if (with)
            out += QStringView(with);
        else
            out += c;
    }
    return out;
}

}  // namespace olmaro
