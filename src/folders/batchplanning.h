#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "folders/transferbatch.h"
#include "remote/namesegment.h"
#include "remote/remoteentry.h"
#include "remote/remotetree.h"

namespace Orvanta {

class RemoteClient;

/// One file a batch is about to queue.
struct PlannedFile
{
    QString localPath;
    QString remotePath;
    qint64 size = 0;
    /// A download's size as the server's listing gave it; nothing when it gave none.
    std::optional<qint64> listedSize;
    /// A download's modification time where the server's listing gave it exactly.
    std::optional<QDateTime> listedModified;
    /// Something exists at the destination: the user is asked before it is replaced.
    bool exists = false;
    /// What the destination holds, when it is a file whose size is known.
    std::optional<qint64> existingBytes;
    /// Keep the destination's bytes and continue after them (the user's answer).
    bool continuesDestination = false;

    /// The destination can be continued: it is shorter and the server can restart.
    bool canResumeOn(bool serverResumes) const
    {
        return serverResumes && existingBytes && *existingBytes < size;
    }
};

/// What a batch found and prepared before queueing anything.
struct BatchPlan
{
    QList<PlannedFile> files;
    QList<TransferBatch::LeftItem> skipped;
    QList<TransferBatch::LeftItem> refused;
    qsizetype folderCount = 0;
    /// The server offers REST STREAM; only asked when a shorter file exists.
    bool serverResumes = false;
    /// Why the batch cannot go on at all.
    std::optional<QString> error;
};

/// One step of a tree deletion: a file (or link) to DELE or a folder to RMD.
struct RemovalStep
{
    QString remotePath;
    bool isFolder = false;
};

struct RemovalPlan
{
    /// Entry by entry: a file, or a folder's tree with each folder's files, then the folder
    /// itself, deepest folders first, the folder last.
    QList<RemovalStep> steps;
    /// Files and links inside the folders.
    qsizetype files = 0;
    /// Folders below the chosen ones.
    qsizetype folders = 0;
    QList<TransferBatch::LeftItem> refused;
    std::optional<QString> error;
};

// Blocking: each waits on @p client's operations, so it runs on a worker thread. @p stop
// ends the work between two operations. The depth limit holds for each tree, the entry
// limit for all the trees of the batch together. Remote trees are walked over up to
// @p connections connections at once (walkTreeInParallel).

/// Walks the remote folders among @p entries of @p remoteFolder and makes their folders
/// inside @p localFolder. Files whose destination is free go to @p onReady as each folder is
/// listed, so they can start while the walk goes on; the plan keeps those that exist.
BatchPlan planDownload(RemoteClient &client, const QString &remoteFolder,
    const QList<RemoteEntry> &entries, const QString &localFolder, const std::atomic<bool> &stop,
    const std::function<void(QList<PlannedFile> ready)> &onReady, const TreeLimits &limits = {},
    int connections = 1);
/// Walks the local folders among @p localPaths, learns what exists in @p remoteFolder and
/// makes the remote folders that are missing. The files of a folder whose name is free there
/// go to @p onReady once the folder is made, so they can start while the next folders are
/// made; the plan keeps those that exist and the files given on their own.
BatchPlan planUpload(RemoteClient &client, const QStringList &localPaths,
    const QString &remoteFolder, const std::atomic<bool> &stop,
    const std::function<void(QList<PlannedFile> ready)> &onReady, const TreeLimits &limits = {},
    int connections = 1);
/// Walks the folders among @p entries of @p remoteFolder for the deletion of all the entries.
/// Links are deleted by their own name, never followed: the trees, and the folder
/// @p remoteFolder once when a folder is among the entries, are listed so that every link
/// shows as one, whatever listing the entries came from. One name in the trees that is not a
/// single segment, or more entries than @p limits allow in all the trees together, leaves
/// the plan without steps.
RemovalPlan planRemoval(RemoteClient &client, const QString &remoteFolder,
    const QList<RemoteEntry> &entries, const TreeLimits &limits = {});
struct RemovalOutcome
{
    qsizetype removed = 0;
    /// The failure's text, with what is left.
    std::optional<QString> failure;
};

/// Runs the steps until one fails; @p onRemoved gets the count done after each, for progress.
RemovalOutcome removeTree(RemoteClient &client, const QList<RemovalStep> &steps,
    const std::function<void(qsizetype removed)> &onRemoved, const std::atomic<bool> &stop);

/// The user-readable reason a listed name was refused.
QString refusalText(NameSegmentProblem problem);

} // namespace Orvanta
