#include "library/lookalike.h"

#include "files/textfile.h"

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

// Whether Windows-1252 has the character: ASCII, Latin-1 from U+00A0, and the 27 characters it
// puts at 0x80 to 0x9F.
bool windows1252Holds(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    switch (c) {
        case 0x20AC:
        case 0x201A:
        case 0x0192:
        case 0x201E:
        case 0x2026:
        case 0x2020:
        case 0x2021:
        case 0x02C6:
        case 0x2030:
        case 0x0160:
        case 0x2039:
        case 0x0152:
        case 0x017D:
        case 0x2018:
        case 0x2019:
        case 0x201C:
        case 0x201D:
        case 0x2022:
        case 0x2013:
        case 0x2014:
        case 0x02DC:
        case 0x2122:
        case 0x0161:
        case 0x203A:
        case 0x0153:
        case 0x017E:
        case 0x0178:
            return true;
        default:
            return false;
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

// The first character Windows-1252 cannot write, or 0. Asking the encoder only then keeps the
// import of a large bank quick: making an encoder costs more than reading a question.
char32_t firstUnwritable(const QString& text) {
    for (QChar c : text)
        if (!windows1252Holds(c.unicode())) {
            const EncodedText encoded = encodeText(text, TextEncoding::Windows1252);
            return encoded.ok ? 0 : encoded.badCharacter;
        }
    return 0;
}

}  // namespace olmaro
