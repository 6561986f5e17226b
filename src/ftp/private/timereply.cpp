#include "ftp/private/timereply.h"

#include "ftp/private/machinelisting.h"

namespace Orvanta::Private {

std::optional<QDateTime> parseTimeReply(QStringView reply)
{
    const QStringView prefix = u"213 ";
    if (!reply.startsWith(prefix))
        return std::nullopt;
    const QStringView time = reply.sliced(prefix.size());
    // Only ASCII can be a time; anything else is refused before it is narrowed.
    for (const QChar c : time) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
    }
    return parseMachineTime(time.toLatin1());
}

} // namespace Orvanta::Private
