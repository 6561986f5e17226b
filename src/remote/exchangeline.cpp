/*
 * Makes outside text fit for a one-line log entry by escaping it one UTF-16 unit at a time.
 */
#include "remote/exchangeline.h"

namespace Orvanta {

QString loggableText(QStringView text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Zero padding keeps two digits: a tab becomes \x09.
        if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            line += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            line += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

} // namespace Orvanta
