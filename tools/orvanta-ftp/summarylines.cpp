/*
 * Builds summary text in two passes: the first counts the items for each reason, the second
 * decides from that count between a line per item and one line for them all.
 */
#include "orvanta-ftp/summarylines.h"

#include <QHash>
#include <QSet>

#include "orvanta-ftp/entryformat.h"

using namespace Qt::StringLiterals;

namespace Orvanta::Tool {

QString groupedLines(const QString &prefix, const QList<TransferBatch::LeftItem> &items)
{
    constexpr qsizetype listedPerReason = 5;
    QHash<QString, qsizetype> perReason;
    for (const TransferBatch::LeftItem &item : items)
        ++perReason[item.reason];
    QString text;
    QSet<QString> counted;
    for (const TransferBatch::LeftItem &item : items) {
        // Five items with one reason give five lines; six give a single "6 entries: ..." line,
        // placed where the first of them stands in the list.
        const qsizetype count = perReason.value(item.reason);
        if (count <= listedPerReason)
            text += prefix + escapedForTerminal(item.path) + u": "_s
                + escapedForTerminal(item.reason) + u'\n';
        else if (!counted.contains(item.reason)) {
            counted.insert(item.reason);
            text += prefix + QString::number(count) + u" entries: "_s
                + escapedForTerminal(item.reason) + u'\n';
        }
    }
    return text;
}

QString timesNotKeptLines(const QList<TransferBatch::LeftItem> &files)
{
    return groupedLines(u"modification time not kept: "_s, files);
}

} // namespace Orvanta::Tool
