#pragma once

#include <QString>
#include <QStringView>

namespace olmaro {

// The text with the characters that word processors put in and Windows-1252 cannot hold replaced
// by the nearest ones it can: the narrow and thin no-break spaces of French typography by the
// no-break space, other typographic spaces likewise, quotes and dashes by the quotes and dashes of
// Windows-1252, and invisible joiners removed. Characters Windows-1252 holds (« œ », « € », « ’ »,
// « … ») are left as they are.
QString replaceLookAlikes(QStringView text);

// The first character of text that Windows-1252 cannot write, or 0 when it can write them all.
char32_t firstUnwritable(const QString& text);

}  // namespace olmaro
