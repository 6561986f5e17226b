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

/// Walks the local folder @p localRoot and the remote folder @p remoteRoot with the folder
/// batches' rules (names as one segment, links never followed, @p limits) and compares them.
/// Blocking: waits on @p client, which the walk may leave in any folder. Throws FTPError
/// when a walk fails.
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
