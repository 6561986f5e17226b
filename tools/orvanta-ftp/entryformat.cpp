/*
 * Turns a remote entry into one line of text: entryLine joins the fields with spaces, taking the
 * time from localTimestamp and passing the name through escapedForTerminal.
 */
#include "orvanta-ftp/entryformat.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace Orvanta::Tool {

QString escapedForTerminal(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\') {
            // Doubled so that a name holding the literal characters \x1b stays distinct from an
            // escaped ESC.
            escaped += u"\\\\"_s;
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            // Padded to two digits, so a tab (9) becomes \x09.
            escaped += u"\\x"_s + QString::number(u, 16).rightJustified(2, u'0');
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString localTimestamp(const QDateTime &moment)
{
    // localtime_r reads the zone once; QDateTime::toLocalTime() looks at /etc/localtime again
    // for every moment, which made that lookup most of the time of listing a big directory.
    const time_t seconds = time_t(moment.toSecsSinceEpoch());
    tm local {};
    if (!localtime_r(&seconds, &local))
        return u"-"_s;
    const long offset = local.tm_gmtoff;
    // The sign is dropped here and printed separately: an offset of -12600 seconds gives 210
    // minutes, written as -03:30.
    const long minutes = std::labs(offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
        local.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return QString::fromLatin1(text);
}

QString entryLine(const RemoteEntry &entry)
{
    // The name goes last because it may contain spaces; a known size of 0 prints as 0, not as "-".
    return (entry.kind == RemoteEntry::Kind::directory ? u"d"_s : u"-"_s) + u' '
        + (entry.size ? QString::number(*entry.size) : u"-"_s) + u' '
        + (entry.modified ? localTimestamp(*entry.modified) : u"-"_s) + u' '
        + escapedForTerminal(entry.name);
}

} // namespace Orvanta::Tool
