/*
 * Carries out the two blocking steps of a synchronisation that surround its transfers: making the
 * destination folders and planning the files, and deleting local entries. The first step collects
 * refusals and goes on with whatever does not depend on them, while the deletions end at the first
 * problem. Both look at the stop flag between items, so an operation already begun is finished
 * first.
 */
#include "folders/synchronizationsteps.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFuture>

#include "folders/localfolders.h"
#include "remote/failuretext.h"
#include "remote/remoteclient.h"
#include "remote/remotetree.h"

namespace Orvanta {

namespace {

QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("FolderTransfers", text, nullptr, n);
}

bool liesIn(const QString &path, const QString &folder)
{
    // The added slash keeps siblings apart: "ab/x" does not lie in "a", and a folder does not lie
    // in itself.
    return path.startsWith(folder + u'/');
}

/// Whether every folder from @p root down to @p relativePath's parent is a folder itself,
/// not a link to one.
bool reachedWithoutLinks(const QString &root, const QString &relativePath)
{
    QString path = root;
    const QStringList segments = relativePath.split(u'/');
    // Stops before the last segment: for "a/b/c" it checks "a" and "a/b" below the root. The entry
    // itself is left to the caller, which knows what kind it expects.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        path += u'/' + segments[i];
        if (localEntryKindAt(path) != LocalEntryKind::folder)
            return false;
    }
    return true;
}

} // namespace

SynchronizationFolders makeSynchronizationFolders(
    RemoteClient &client, const SynchronizationRequest &request, const std::atomic<bool> &stop)
{
    SynchronizationFolders made;
    QList<QString> failed;
    const bool upload = request.direction == Transfer::Direction::upload;
    for (const QString &folder : request.foldersToMake) {
        if (stop)
            return made;
        // Relies on parents coming first. If "a" failed, "a/b" is skipped without a refusal of its
        // own, and needs none in the failed list, since files below "a/b" also lie in "a".
        if (std::any_of(failed.cbegin(), failed.cend(),
                [&folder](const QString &above) { return liesIn(folder, above); }))
            continue;
        std::optional<QString> problem;
        if (upload) {
            try {
                // Waiting rethrows the failure the future holds.
                client.makeDirectory(joinedRemotePath(request.remoteFolder, folder))
                    .waitForFinished();
            } catch (...) {
                problem = failureText(std::current_exception());
            }
        } else {
            problem = makeLocalFolder(request.localFolder, folder);
        }
        if (problem) {
            failed.append(folder);
            made.refused.append({folder, tr("The folder could not be made: %1").arg(*problem)});
        }
    }
    for (const SynchronizationRequest::File &file : request.files) {
        const QString remotePath = joinedRemotePath(request.remoteFolder, file.relativePath);
        if (std::any_of(failed.cbegin(), failed.cend(),
                [&file](const QString &above) { return liesIn(file.relativePath, above); })) {
            // Files are refused under their remote path in both directions, whereas refused
            // folders are named by their relative path.
            made.refused.append({remotePath, tr("Its folder could not be made")});
            continue;
        }
        PlannedFile planned;
        planned.localPath = request.localFolder + u'/' + file.relativePath;
        planned.remotePath = remotePath;
        planned.size = file.size;
        if (!upload)
            planned.listedSize = file.size;
        made.files.append(planned);
    }
    return made;
}

RemovalOutcome removeLocalEntries(const QString &localFolder,
    const QList<SynchronizationRequest::Deletion> &deletions,
    const std::function<void(qsizetype removed)> &onRemoved, const std::atomic<bool> &stop)
{
    qsizetype removed = 0;
    for (const SynchronizationRequest::Deletion &deletion : deletions) {
        if (stop)
            return {removed, tr("Stopped before everything was deleted.")};
        const QString path = localFolder + u'/' + deletion.relativePath;
        const LocalEntryKind expected
            = deletion.isFolder ? LocalEntryKind::folder : LocalEntryKind::regularFile;
        QString problem;
        // Checked again right before each deletion, because the disk may have changed since the
        // comparison. A symbolic link is neither of the expected kinds, so it is refused too.
        if (!reachedWithoutLinks(localFolder, deletion.relativePath)
            || localEntryKindAt(path) != expected)
            problem = tr("It is no longer what was compared.");
        else if (!(deletion.isFolder ? QDir().rmdir(path) : QFile::remove(path)))
            problem = deletion.isFolder ? tr("The folder cannot be deleted.")
                                        : tr("The file cannot be deleted.");
        if (!problem.isEmpty()) {
            // Counts the failed entry as left: when the third of 5 deletions fails, 2 are removed
            // and 3 are left. The translation fills in %n from this number before arg() replaces
            // the other markers.
            const int left = int(deletions.size() - removed);
            return {removed,
                tr("Could not delete “%1”: %2 %n entries are left.", left)
                    .arg(deletion.relativePath, problem)};
        }
        onRemoved(++removed);
    }
    return {removed, std::nullopt};
}

} // namespace Orvanta
