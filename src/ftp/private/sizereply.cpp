/*
 * Extracts a file size from a reply; runs of blanks separate once, so "213  1024" still gives
 * 1024.
 */
#include "ftp/private/sizereply.h"

#include <QList>

#include "common/textrules.h"

namespace Orvanta::Private {

std::optional<qint64> parseSizeReply(QStringView reply)
{
    const QList<QStringView> words = reply.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2)
        return std::nullopt;
    return parseDecimalInteger(words[1]);
}

} // namespace Orvanta::Private
