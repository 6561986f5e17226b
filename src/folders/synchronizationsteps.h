#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "folders/batchplanning.h"
#include "folders/transferbatch.h"
#include "transfers/transfer.h"

namespace Orvanta {

class RemoteClient;

/// @brief What a synchronisation chosen in its preview carries out. Paths are relative to
/// the two folders, single segments joined with "/", as the comparison found them.
struct SynchronizationRequest
{
    struct File
    {
        QString relativePath;
        qint64 size = 0;
    };
    struct Deletion
    {
        QString relativePath;
        bool isFolder = false;
    };

    /// Upload makes the remote folder like the local one; download the other way.
    Transfer::Direction direction = Transfer::Direction::upload;
    QString localFolder;
    QString remoteFolder;
    /// Destination folders to make, parents first.
    QList<QString> foldersToMake;
    /// The files to transfer, source over destination.
    QList<File> files;
    /// What to delete on the destination once the files are done: contents before their
    /// folder.
    QList<Deletion> deletions;
};

/// What making a synchronisation's folders left to queue.
struct SynchronizationFolders
{
    QList<PlannedFile> files;
    /// Folders that could not be made, and the files inside them, with why.
    QList<TransferBatch::LeftItem> refused;
};

// Blocking: each waits on @p client's operations or the local disk, so it runs on a worker
// thread; @p stop ends the work between two steps.

/// Makes the destination folders of @p request (on @p client for an upload, on this
/// computer, never through a link, for a download) and plans its files.
SynchronizationFolders makeSynchronizationFolders(
    RemoteClient &client, const SynchronizationRequest &request, const std::atomic<bool> &stop);

/// Deletes the request's deletions on this computer, stopping at the first failure. A path
/// reached through a symbolic link, or that no longer holds what was compared, is not
/// touched: that is a failure too.
RemovalOutcome removeLocalEntries(const QString &localFolder,
    const QList<SynchronizationRequest::Deletion> &deletions,
    const std::function<void(qsizetype removed)> &onRemoved, const std::atomic<bool> &stop);

} // namespace Orvanta
