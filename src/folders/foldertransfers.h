#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoroTask>

#include "folders/batchplanning.h"
#include "folders/synchronizationsteps.h"
#include "folders/transferbatch.h"
#include "remote/remoteentry.h"
#include "remote/remotetree.h"
#include "transfers/transfer.h"

namespace Orvanta {

class RemoteClient;
class TransferManager;

/// @brief Whole folders: downloads and uploads of trees and deletion of a remote tree, one
/// batch each. Trees are walked and folders made on a connection of the batch's own (a
/// sibling of the transfer manager's client); every file then goes through the transfer
/// queue, and the batch follows its files.
///
/// A name from a server is only ever one path segment: an entry whose name is "." or "..",
/// contains "/", NUL or a line break is never joined to a path and is listed as refused.
/// Nothing is written outside the chosen local folder: a link or file where a folder
/// belongs refuses what is below it. Symbolic links are never followed on either side.
/// Existing destination files are never replaced without an answer, asked once per batch.
/// Lives on the main thread.
class FolderTransfers final : public QObject
{
    Q_OBJECT

public:
    explicit FolderTransfers(TransferManager &transferManager, QObject *parent = nullptr);
    ~FolderTransfers() override;
    Q_DISABLE_COPY_MOVE(FolderTransfers)

    const QList<TransferBatch> &batches() const { return m_batches; }
    /// The batch with the id, or nullptr.
    const TransferBatch *batch(const QUuid &id) const;

    /// Downloads the @p entries of the remote folder @p remoteFolder (folders with all they
    /// hold) into the local folder @p localFolder; returns the new batch's id. @p siteName
    /// names the server on the batch's row and its files'.
    QUuid download(const QString &remoteFolder, const QList<RemoteEntry> &entries,
        const QString &localFolder, const QString &siteName = {});
    /// Uploads the local files and folders @p localPaths into the remote folder
    /// @p remoteFolder, making the folders that are missing (empty ones too).
    QUuid upload(
        const QStringList &localPaths, const QString &remoteFolder, const QString &siteName = {});
    /// Carries out a synchronisation chosen in its preview as one batch: makes the missing
    /// folders, queues the files (replacing what the destination holds, as the preview
    /// showed) and, once they are done, deletes the request's deletions, nothing else.
    /// @p name names the batch's row.
    QUuid synchronize(
        const SynchronizationRequest &request, const QString &name, const QString &siteName = {});
    /// Counts what the @p entries of @p remoteFolder hold and waits for confirmRemoval(),
    /// which deletes the entries with everything below them.
    QUuid prepareRemoval(const QString &remoteFolder, const QList<RemoteEntry> &entries);

    /// The answer for the first existing file of a batch awaiting one, or with
    /// @p applyToRemaining for all those still unanswered (resume then continues those that
    /// can be continued and skips the rest, the first one too). Resume for the one file is
    /// refused when it cannot be continued. The batch asks again while files remain
    /// unanswered.
    void resolveConflict(
        const QUuid &id, TransferBatch::ConflictAnswer answer, bool applyToRemaining);
    /// The answer every existing file of a folder transfer gets without asking (resume
    /// skipping the files that cannot be continued); nothing, the default, asks each time.
    void setExistingFilesAnswer(std::optional<TransferBatch::ConflictAnswer> answer)
    {
        m_existingFilesAnswer = answer;
    }

    /// Deletes the counted tree, deepest entries first, stopping at the first failure.
    void confirmRemoval(const QUuid &id);
    /// Stops the batch: nothing more is queued or deleted, its queued files are cancelled.
    void cancel(const QUuid &id);
    /// Puts every failed or cancelled file of a finished transfer batch back in the queue.
    void retry(const QUuid &id);
    /// Removes every finished batch and its files from the transfer queue; "Clear Completed"
    /// of the panel leaves them.
    void clearFinished();

Q_SIGNALS:
    void batchAdded(int index);
    void batchChanged(int index);
    void batchesRemoved();
    /// A batch waits for resolveConflict() or confirmRemoval() (or cancel()).
    void answerNeeded(const QUuid &id);
    /// A batch completed, failed or was cancelled.
    void batchFinished(const QUuid &id);

private:
    struct ReadyFiles
    {
        std::mutex mutex;
        QList<PlannedFile> files;
    };

    /// What a batch holds between its steps.
    struct Work
    {
        /// The transfer manager's client when the batch started: the files' server.
        std::weak_ptr<RemoteClient> origin;
        /// The batch's own connection, for walking, making folders and deleting.
        std::shared_ptr<RemoteClient> client;
        std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
        Transfer::Direction direction = Transfer::Direction::download;
        QList<PlannedFile> files;
        /// The answers for existing files, by remote path.
        QHash<QString, TransferBatch::ConflictAnswer> answers;
        /// Files skipped because resume, answered for all, could not continue them.
        QSet<QString> unresumable;
        QList<RemovalStep> removalSteps;
        /// Files found free while the walk goes on, handed over from the worker thread.
        std::shared_ptr<ReadyFiles> ready = std::make_shared<ReadyFiles>();
    };

    /// A synchronisation's deletions, waiting for its files.
    struct PendingDeletions
    {
        std::weak_ptr<RemoteClient> origin;
        Transfer::Direction direction = Transfer::Direction::upload;
        QString localFolder;
        QString remoteFolder;
        QList<SynchronizationRequest::Deletion> deletions;
    };

    QCoro::Task<> runDownload(
        QUuid id, QString remoteFolder, QList<RemoteEntry> entries, QString localFolder);
    QCoro::Task<> runUpload(QUuid id, QStringList localPaths, QString remoteFolder);
    /// Where a batch's walk hands over the files found free while it goes on, from the
    /// worker thread: they are queued on this one.
    std::function<void(QList<PlannedFile>)> handOver(const QUuid &id);
    /// What a removal on a worker thread reports its progress to: the count done, posted
    /// into @p count of the batch while it runs.
    std::function<void(qsizetype)> removalProgress(
        const QUuid &id, qsizetype TransferBatch::*count);
    /// Opens the transfer connection once the server has greeted the batch's own one, so
    /// that the files' login goes on alongside the batch's (and a server that serves one
    /// connection at a time still serves the walk first).
    void openTransferConnectionAlongside(const QUuid &id);
    QCoro::Task<> runSynchronizationFolders(QUuid id, SynchronizationRequest request);
    /// Deletes a synchronisation's deletions once its files are done, then finishes it.
    QCoro::Task<> runDeletions(QUuid id);
    QCoro::Task<> runRemovalWalk(QUuid id, QString remoteFolder, QList<RemoteEntry> entries);
    QCoro::Task<> runRemoval(QUuid id);
    /// Starts a batch's work on a sibling of the transfer manager's client; false when
    /// there is no client (the batch has failed then).
    bool startWork(const QUuid &id, Transfer::Direction direction);
    /// Takes a finished plan: queues its files, or waits for an answer when some exist.
    void offerPlan(const QUuid &id, BatchPlan plan);
    /// Queues the planned files as answered; files that exist and have no answer are skipped.
    void queueFiles(const QUuid &id);
    /// Queues the files found free so far.
    void queueReadyFiles(const QUuid &id);
    /// Adds files to the batch and the transfer queue; false when the batch's server is no
    /// longer the transfer manager's (the batch has failed then).
    bool enqueueFiles(const QUuid &id, const std::weak_ptr<RemoteClient> &origin,
        Transfer::Direction direction, const QList<PlannedFile> &files,
        QList<TransferBatch::LeftItem> skipped = {});
    void finishIfDone(const QUuid &id);
    /// Lets the batch's own connection go.
    void endWork(const QUuid &id);
    QUuid addBatch(TransferBatch batch);
    qsizetype indexOf(const QUuid &id) const;
    template<typename Change> void changeBatch(const QUuid &id, Change change);
    void finish(const QUuid &id, TransferBatch::State state, std::optional<QString> error = {});
    void fail(const QUuid &id, const QString &error);
    bool isActive(const QUuid &id) const;
    void handleTransferChanged(int index);

    struct TrackedFile
    {
        QUuid batchId;
        /// As listed when the batch was planned.
        qint64 plannedSize = 0;
        qint64 bytes = 0;
        Transfer::Status status = Transfer::Status::queued;
        /// Completed without its modification time kept.
        bool timeNotKept = false;
    };

    TransferManager &m_transferManager;
    std::optional<TransferBatch::ConflictAnswer> m_existingFilesAnswer;
    QList<TransferBatch> m_batches;
    QHash<QUuid, Work> m_work;
    QHash<QUuid, TrackedFile> m_files;
    QHash<QUuid, PendingDeletions> m_pendingDeletions;
};

} // namespace Orvanta
