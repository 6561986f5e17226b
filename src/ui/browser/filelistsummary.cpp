/*
 * Builds the translated status-line texts from the entries it is handed and keeps no state between
 * calls. The directory and selection texts count folders, word the counts through countedText(),
 * then append the sum from totalSize() if there is one. The filtered text only joins two counts
 * and never looks at entries.
 */
#include "ui/browser/filelistsummary.h"

#include "common/bytecountformatter.h"
#include "common/countedtext.h"

#include <QLocale>

namespace Orvanta {

namespace {

/// The formatted total of the files' known sizes, or nothing when no file has one.
std::optional<QString> totalSize(const QList<RemoteEntry> &entries)
{
    qint64 total = 0;
    // Tells a total of zero from no total: a lone empty file with a known size of 0 still yields a
    // text, a list of folders yields none.
    bool known = false;
    for (const RemoteEntry &entry : entries) {
        if (entry.kind == RemoteEntry::Kind::file && entry.size) {
            total += *entry.size;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    return formatByteCount(total);
}

} // namespace

QString FileListSummary::directoryText(const QList<RemoteEntry> &entries)
{
    const qsizetype folders = std::count_if(entries.begin(), entries.end(),
        [](const RemoteEntry &entry) { return entry.kind == RemoteEntry::Kind::directory; });
    QString text = countedText(entries.size(), tr("1 item"), tr("%1 items"));
    if (folders == 1)
        text += tr(" (1 folder)");
    else if (folders > 1)
        text += tr(" (%1 folders)").arg(folders);
    if (const std::optional<QString> size = totalSize(entries))
        text += tr(", ") + *size;
    return text;
}

QString FileListSummary::filteredText(qsizetype shown, qsizetype total)
{
    return tr("%1 of %2")
        .arg(
            QLocale().toString(qlonglong(shown)), countedText(total, tr("1 item"), tr("%1 items")));
}

QString FileListSummary::selectionText(const QList<RemoteEntry> &selected)
{
    const qsizetype folders = std::count_if(selected.begin(), selected.end(),
        [](const RemoteEntry &entry) { return entry.kind == RemoteEntry::Kind::directory; });
    // Whatever is not a directory counts as a file here, while totalSize() adds only entries of
    // Kind::file.
    const qsizetype files = selected.size() - folders;
    const QString folderCount = countedText(folders, tr("1 folder"), tr("%1 folders"));
    const QString fileCount = countedText(files, tr("1 file"), tr("%1 files"));
    // 2 folders and 3 files name both counts; 2 folders alone name just the folders. An empty list
    // falls to the file count, 0.
    QString text = folders > 0 && files > 0
        ? tr("%1 and %2 selected").arg(folderCount, fileCount)
        : tr("%1 selected").arg(folders > 0 ? folderCount : fileCount);
    if (const std::optional<QString> size = totalSize(selected))
        text += tr(", ") + *size;
    return text;
}

} // namespace Orvanta
