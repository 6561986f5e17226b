#include "orvanta-ftp/entryformat.h"

#include <cstdlib>

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace Orvanta::Tool {

QString escapedName(const QString &name)
{
    QString escaped;
    escaped.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\\') {
            escaped += u"\\\\"_s;
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            escaped += u"\\x"_s + QString::number(u, 16).rightJustified(2, u'0');
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString localTimestamp(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s) + (offset < 0 ? u'-' : u'+')
        + QString::number(minutes / 60).rightJustified(2, u'0') + u':'
        + QString::number(minutes % 60).rightJustified(2, u'0');
}

QString entryLine(const RemoteEntry &entry)
{
    return (entry.kind == RemoteEntry::Kind::directory ? u"d"_s : u"-"_s) + u' '
        + (entry.size ? QString::number(*entry.size) : u"-"_s) + u' '
        + (entry.modified ? localTimestamp(*entry.modified) : u"-"_s) + u' '
        + escapedName(entry.name);
}

} // namespace Orvanta::Tool
