/*
 * Plans a synchronisation and then carries it out. Planning walks the local tree, then the remote
 * one, hashes the candidate files on both sides when contents are to be compared, and hands it all
 * to compareTrees, so a failure there throws and yields no plan. Running takes that plan and makes
 * folders, transfers files and deletes, in that order, because files need their folders first.
 * There a folder, file or deletion that fails becomes a line in the shared SyncOutcome and the
 * rest goes on.
 */
#include "sync/synchronization.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFuture>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include "folders/localtree.h"
#include "remote/ftperror.h"
#include "remote/futureresult.h"
#include "remote/paralleltreewalk.h"
#include "remote/remoteclient.h"
#include "sync/localfilehash.h"
#include "transfers/transfermanager.h"

namespace Orvanta {

namespace {

// The context string is part of the key for looking up a translation, so changing it would leave
// these texts untranslated.
QString tr(const char *text)
{
    return QCoreApplication::translate("Synchronization", text);
}

QString localPathOf(const QString &root, const QString &relativePath)
{
    return root + u'/' + relativePath;
}

/// Runs @p step, turning its failure into a line of @p outcome; true when it worked.
template<typename Step> bool attempt(SyncOutcome &outcome, const QString &path, Step step)
{
    // Only these two types are caught: FTPError from the server calls and QString, which the local
    // steps throw as a ready message. Anything else passes through and ends the whole run.
    try {
        step();
        return true;
    } catch (const FTPError &error) {
        outcome.failed.append({path, error.errorDescription()});
    } catch (const QString &message) {
        outcome.failed.append({path, message});
    }
    return false;
}

void makeFolders(RemoteClient &client, const SyncPlan &plan, const QString &localRoot,
    const QString &remoteRoot, SyncOutcome &outcome, QSet<QString> &failedFolders)
{
    // Parents come first in the plan, which matters because mkdir makes a single level. A folder
    // below a failed one is still tried and gets its own line when it fails too.
    for (const QString &folder : plan.foldersToMake) {
        const bool made = attempt(outcome, folder, [&] {
            if (plan.direction == SyncDirection::upload)
                resultOf(client.makeDirectory(joinedRemotePath(remoteRoot, folder)));
            else if (!QDir().mkdir(localPathOf(localRoot, folder)))
                throw tr("The folder cannot be made");
        });
        if (!made)
            failedFolders.insert(folder);
    }
}

bool liesInFailedFolder(const QString &path, const QSet<QString> &failedFolders)
{
    // The added slash keeps siblings apart: a failed "docs" covers "docs/a.txt" but not
    // "docs2/a.txt".
    for (const QString &folder : failedFolders)
        if (path.startsWith(folder + u'/'))
            return true;
    return false;
}

/// Queues the new and changed files as one batch and waits until every one has finished.
void transferFiles(TransferManager &manager, const SyncPlan &plan, const QString &localRoot,
    const QString &remoteRoot, const QSet<QString> &failedFolders, SyncOutcome &outcome,
    const std::function<void(qsizetype)> &onProgress)
{
    const QUuid batchId = QUuid::createUuid();
    QSet<QUuid> waiting;
    QList<Transfer> queued;
    for (const SyncItem &item : plan.transfers()) {
        if (liesInFailedFolder(item.relativePath, failedFolders)) {
            outcome.failed.append({item.relativePath, tr("Its folder could not be made")});
            continue;
        }
        // The local file comes first and the remote path second whichever way the file goes; only
        // the direction value differs.
        Transfer transfer(QUrl::fromLocalFile(localPathOf(localRoot, item.relativePath)),
            joinedRemotePath(remoteRoot, item.relativePath),
            plan.direction == SyncDirection::upload ? Transfer::Direction::upload
                                                    : Transfer::Direction::download,
            Transfer::Status::queued, 0, item.sourceBytes);
        transfer.batchId = batchId;
        waiting.insert(transfer.id);
        queued.append(transfer);
    }
    // With nothing queued no signal would ever end the loop below.
    if (queued.isEmpty())
        return;
    QEventLoop loop;
    qsizetype finished = 0;
    // The loop is the connection's context object, so the connection ends with it and the lambda
    // cannot run once the locals it captures are gone.
    QObject::connect(&manager, &TransferManager::transferChanged, &loop, [&](int index) {
        const Transfer &transfer = manager.transferAt(index);
        // The signal also comes for unfinished transfers and for ones queued by others. Removing
        // the id lets each of ours count once, even if it changes again after finishing.
        if (!transfer.isFinished() || !waiting.remove(transfer.id))
            return;
        // Failed and cancelled transfers count as finished too, but files skipped for their folder
        // do not: with 10 planned and 2 skipped, the last report is 8.
        ++finished;
        if (transfer.status == Transfer::Status::completed) {
            ++outcome.transferred;
            outcome.bytes += transfer.bytesTransferred;
            if (transfer.timeNotKept)
                outcome.timesNotKept.append({transfer.remotePath, *transfer.timeNotKept});
        } else {
            // A transfer that ended without completing and carries no error is reported as
            // cancelled.
            outcome.failed.append(
                {transfer.remotePath, transfer.error.value_or(tr("The transfer was cancelled"))});
        }
        if (onProgress)
            onProgress(finished);
        if (waiting.isEmpty())
            loop.quit();
    });
    // Enqueuing starts only after waiting holds every id and the handler is connected; otherwise
    // an early finish could be missed or empty the set too soon.
    for (const Transfer &transfer : std::as_const(queued))
        manager.enqueue(transfer);
    // If everything finished while being enqueued, quit() was called before exec() and had no
    // effect, so entering the loop now would wait forever.
    if (!waiting.isEmpty())
        loop.exec();
}

/// Deletes what is only on the destination, what is inside a folder before the folder.
void deleteOnlyOnDestination(RemoteClient &client, const SyncPlan &plan, const QString &localRoot,
    const QString &remoteRoot, SyncOutcome &outcome)
{
    QList<SyncItem> doomed;
    // Conflicts and clashes are also in items; this filter is what keeps them from being deleted.
    for (const SyncItem &item : plan.items)
        if (item.kind == SyncItem::Kind::onlyOnDestination)
            doomed.append(item);
    // Path order puts a folder before its contents: reversed, contents come first.
    for (auto it = doomed.crbegin(); it != doomed.crend(); ++it) {
        const SyncItem &item = *it;
        const bool removed = attempt(outcome, item.relativePath, [&] {
            if (plan.direction == SyncDirection::upload) {
                resultOf(
                    client.remove(joinedRemotePath(remoteRoot, item.relativePath), item.isFolder));
                return;
            }
            const QString path = localPathOf(localRoot, item.relativePath);
            // rmdir removes only an empty folder, so one that still holds something, such as a
            // file whose deletion failed or a link the plan left alone, stays and is reported.
            if (!(item.isFolder ? QDir().rmdir(path) : QFile::remove(path)))
                throw item.isFolder ? tr("The folder cannot be deleted")
                                    : tr("The file cannot be deleted");
        });
        if (removed)
            ++outcome.deleted;
    }
}

/// Hashes the files that only their contents can tell apart on both sides: the server
/// works through its hashes one after the other while this side hashes its own copies. A
/// few requests stay queued ahead, so that a failure leaves little behind it on the queue.
ContentComparison compareContents(RemoteClient &client, const LocalTree &local,
    const RemoteTree &remote, const SyncRequest &request, const QString &method)
{
    constexpr qsizetype hashesAhead = 16;
    const QList<QString> paths = filesToCompareByContent(local, remote);
    QList<QFuture<QByteArray>> remoteHashes;
    remoteHashes.reserve(paths.size());
    const auto queueUpTo = [&](qsizetype end) {
        // The number of futures is also the index of the next path, which keeps both lists
        // aligned. With 20 paths, index 0 queues 16 requests, indexes 1 to 4 add one each, and
        // later ones add none.
        while (remoteHashes.size() < std::min(end, paths.size()))
            remoteHashes.append(
                client.fileHash(joinedRemotePath(request.remoteRoot, paths[remoteHashes.size()])));
    };
    ContentComparison comparison {method, {}};
    for (qsizetype index = 0; index < paths.size(); ++index) {
        queueUpTo(index + hashesAhead);
        // Hashed before waiting for the server's answer, so both sides work at the same time.
        const QByteArray here = localFileSha256(localPathOf(request.localRoot, paths[index]));
        // A failed hash throws here and drops the whole comparison, so no partial result reaches
        // the plan.
        comparison.sameContent.insert(paths[index], resultOf(remoteHashes[index]) == here);
    }
    return comparison;
}

} // namespace

QString requireContentHashing(RemoteClient &client)
{
    const std::optional<QString> method = resultOf(client.contentHashMethod());
    if (!method)
        throw FTPError::notOffered(
            tr("comparing contents: no command hashes a file (HASH or XSHA256 over FTP, the "
               "check-file extension over SFTP), and nothing is downloaded to compare. It can "
               "compare by size and modification time."));
    return *method;
}

SyncPlan planSynchronization(RemoteClient &client, const SyncRequest &request, int connections)
{
    std::optional<QString> method;
    if (request.compareContents)
        method = requireContentHashing(client);
    // The local walk goes first, so an unreadable local folder fails the plan before the server is
    // listed.
    const LocalTree local = walkLocalTree(request.localRoot, request.limits);
    if (local.error)
        throw FTPError::localFileError(*local.error);
    // A download deletes only local files, so its remote walk needs no more than reading, even
    // when deletion is allowed.
    const bool remoteMayLoseFiles = request.direction == SyncDirection::upload && request.mayDelete;
    const RemoteTree remote
        = walkTreeInParallel(client, connections, request.remoteRoot, request.limits,
            request.onFolder, remoteMayLoseFiles ? WalkPurpose::deleting : WalkPurpose::reading);
    if (!method)
        return compareTrees(local, remote, request.direction);
    return compareTrees(
        local, remote, request.direction, compareContents(client, local, remote, request, *method));
}

SyncPlan planSynchronization(RemoteClient &client, const QString &localRoot,
    const QString &remoteRoot, SyncDirection direction, const TreeLimits &limits)
{
    // The fields not given keep their defaults: no onFolder callback, and mayDelete true, so an
    // upload planned this way still lists the server for deleting.
    return planSynchronization(client, {localRoot, remoteRoot, direction, false, limits});
}

SyncOutcome runSynchronization(RemoteClient &client, TransferManager &manager, const SyncPlan &plan,
    const QString &localRoot, const QString &remoteRoot, bool deleteOnlyOnDestination,
    const std::function<void(qsizetype finished)> &onProgress)
{
    SyncOutcome outcome;
    QSet<QString> failedFolders;
    // Failed folders are collected here so that transferFiles can report the files inside them
    // without queuing them.
    makeFolders(client, plan, localRoot, remoteRoot, outcome, failedFolders);
    // The files go on the queue's connections; a server that serves one connection at a
    // time would hold them behind this one. It opens again for the deletions.
    resultOf(client.disconnect());
    transferFiles(manager, plan, localRoot, remoteRoot, failedFolders, outcome, onProgress);
    // The qualified name is needed because the bool parameter hides the function of the same name.
    // Deletions run even when some transfers failed.
    if (deleteOnlyOnDestination)
        Orvanta::deleteOnlyOnDestination(client, plan, localRoot, remoteRoot, outcome);
    return outcome;
}

} // namespace Orvanta
