#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "folders/transferbatch.h"
#include "remote/remotetree.h"
#include "sync/syncplan.h"

namespace Orvanta {

class RemoteClient;
class TransferManager;

/// @brief What to synchronise and how to compare, as the user chose it.
struct SyncRequest
{
    QString localRoot;
    /// A path on the server, from its root.
    QString remoteRoot;
    SyncDirection direction = SyncDirection::upload;
    /// Compare files of the same size by their contents too: the server hashes its copy
    /// (HASH or XSHA256 over FTP, the check-file extension over SFTP), this side its own.
    /// Nothing is ever downloaded to compare: a server that cannot hash fails the plan
    /// before anything is walked.
    bool compareContents = false;
    TreeLimits limits;
    /// Gets what each listing of the remote walk added, on the I/O thread (on the calling
    /// thread when the walk lists over several connections), while the walk waits; throwing
    /// from it ends the walk with that error.
    std::function<void(const RemoteTree &found)> onFolder = {};
    /// What is only on the destination may be deleted after the comparison (or the choice
    /// is still open): an upload's walk of the server then lists so that every link shows
    /// as one, and nothing behind a link can be taken for the destination's own.
    bool mayDelete = true;
};

/// Walks the local folder and the remote folder of @p request with the folder batches'
/// rules (names as one segment, links never followed, its limits) and compares them, by
/// content too when it asks. Blocking: waits on @p client, which the walk may leave in any
/// folder, and lists up to @p connections of the server's folders at once
/// (walkTreeInParallel). Throws FTPError when a walk or a hash fails, and notOffered, before
/// walking, when contents are to be compared and the server offers no way to hash a file.
SyncPlan planSynchronization(RemoteClient &client, const SyncRequest &request, int connections = 1);
/// How @p client's server hashes its files, in words; throws notOffered, saying
/// what it can compare instead, where it offers no way.
QString requireContentHashing(RemoteClient &client);
/// The same for a request by size and time.
SyncPlan planSynchronization(RemoteClient &client, const QString &localRoot,
    const QString &remoteRoot, SyncDirection direction, const TreeLimits &limits = {});

/// What a synchronisation did.
struct SyncOutcome
{
    qsizetype transferred = 0;
    qint64 bytes = 0;
    qsizetype deleted = 0;
    /// Files, folders and deletions that failed, with the reason.
    QList<TransferBatch::LeftItem> failed;
    /// Files transferred whose modification time could not be kept, with why (the transfer
    /// itself succeeded).
    QList<TransferBatch::LeftItem> timesNotKept;
    bool succeeded() const { return failed.isEmpty(); }
};

/// Carries out @p plan: makes the missing folders on @p client, sends the new and changed
/// files through @p manager's queue (as many at once as it runs) and waits for them, then,
/// only with @p deleteOnlyOnDestination, deletes what is only on the destination, deepest
/// first. Conflicts and clashes are never touched. Runs an event loop on the calling
/// (main) thread; @p onProgress, when set, gets the files finished so far.
SyncOutcome runSynchronization(RemoteClient &client, TransferManager &manager, const SyncPlan &plan,
    const QString &localRoot, const QString &remoteRoot, bool deleteOnlyOnDestination,
    const std::function<void(qsizetype finished)> &onProgress = {});

} // namespace Orvanta
