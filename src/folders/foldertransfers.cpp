/*
 * Takes batches of file work from request to end state, with the blocking steps on worker threads.
 * A public call adds a TransferBatch and a Work, starts a coroutine and returns the id; plans come
 * back through offerPlan, wait for answers where files exist, and reach the transfer queue by
 * queueFiles and enqueueFiles. handleTransferChanged then counts outcomes until finishIfDone can
 * end the batch. m_work holds an id while a step or an answer is outstanding, and m_files leads
 * from a transfer to its batch. Removals bypass the queue: walk, confirmation, deletion.
 */
#include "folders/foldertransfers.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include "folders/localfolders.h"
#include "remote/remoteclient.h"
#include "transfers/transfermanager.h"

namespace Orvanta {

namespace {

bool isEnded(Transfer::Status status)
{
    return status != Transfer::Status::queued && status != Transfer::Status::transferring;
}

} // namespace

FolderTransfers::FolderTransfers(TransferManager &transferManager, QObject *parent)
    : QObject(parent)
    , m_transferManager(transferManager)
{
    // The one source of file outcomes: progress, completion and failure of queued files reach the
    // batches through this signal. The manager is kept by reference and has to outlive this
    // object.
    connect(&m_transferManager, &TransferManager::transferChanged, this,
        &FolderTransfers::handleTransferChanged);
}

FolderTransfers::~FolderTransfers()
{
    // Jobs that were given a Work's stop flag see it set and end between two operations; the
    // coroutines notice the destroyed object by their QPointer.
    for (const Work &work : std::as_const(m_work))
        *work.stop = true;
}

const TransferBatch *FolderTransfers::batch(const QUuid &id) const
{
    const qsizetype index = indexOf(id);
    // Points into m_batches and is valid only until a batch is added or cleared; look it up again
    // after emitting a signal, whose receivers may do either.
    return index < 0 ? nullptr : &m_batches[index];
}

QUuid FolderTransfers::download(const QString &remoteFolder, const QList<RemoteEntry> &entries,
    const QString &localFolder, const QString &siteName)
{
    TransferBatch batch;
    batch.kind = TransferBatch::Kind::download;
    batch.siteName = siteName;
    batch.localFolder = localFolder;
    batch.name = entries.size() == 1 ? shownName(entries.first().name)
                                     : tr("%1 items").arg(entries.size());
    batch.remoteFolder = remoteFolder;
    const QUuid id = addBatch(batch);
    // Without a connection startWork has ended the batch as failed already; the id is still
    // returned, since the batch has been added and announced.
    if (startWork(id, Transfer::Direction::download)) {
        openTransferConnectionAlongside(id);
        runDownload(id, remoteFolder, entries, localFolder);
    }
    return id;
}

QUuid FolderTransfers::upload(
    const QStringList &localPaths, const QString &remoteFolder, const QString &siteName)
{
    TransferBatch batch;
    batch.kind = TransferBatch::Kind::upload;
    batch.siteName = siteName;
    if (!localPaths.isEmpty())
        batch.localFolder = QFileInfo(localPaths.first()).path();
    batch.name = localPaths.size() == 1 ? localName(localPaths.first())
                                        : tr("%1 items").arg(localPaths.size());
    batch.remoteFolder = remoteFolder;
    const QUuid id = addBatch(batch);
    if (startWork(id, Transfer::Direction::upload)) {
        openTransferConnectionAlongside(id);
        runUpload(id, localPaths, remoteFolder);
    }
    return id;
}

QUuid FolderTransfers::synchronize(
    const SynchronizationRequest &request, const QString &name, const QString &siteName)
{
    TransferBatch batch;
    batch.kind = request.direction == Transfer::Direction::upload ? TransferBatch::Kind::upload
                                                                  : TransferBatch::Kind::download;
    batch.synchronizes = true;
    batch.name = name;
    batch.siteName = siteName;
    batch.localFolder = request.localFolder;
    batch.remoteFolder = request.remoteFolder;
    batch.folderCount = request.foldersToMake.size();
    batch.deletionsPlanned = request.deletions.size();
    const QUuid id = addBatch(batch);
    if (!startWork(id, request.direction))
        return id;
    // Kept outside the Work, because queueFiles ends that before the files are transferred. The
    // origin is noted with them so that runDeletions can check that the connection is still the
    // same.
    if (!request.deletions.isEmpty())
        m_pendingDeletions.insert(id,
            {m_work.value(id).origin, request.direction, request.localFolder, request.remoteFolder,
                request.deletions});
    if (!request.files.isEmpty())
        openTransferConnectionAlongside(id);
    runSynchronizationFolders(id, request);
    return id;
}

QUuid FolderTransfers::prepareRemoval(
    const QString &remoteFolder, const QList<RemoteEntry> &entries)
{
    TransferBatch batch;
    batch.kind = TransferBatch::Kind::removal;
    batch.name = entries.size() == 1 ? shownName(entries.first().name)
                                     : tr("%1 items").arg(entries.size());
    batch.remoteFolder = remoteFolder;
    batch.removalRoots = entries.size();
    const QUuid id = addBatch(batch);
    // Starts the walk alone; the deletion waits for confirmRemoval. The direction is a required
    // argument that a removal makes no use of.
    if (startWork(id, Transfer::Direction::download))
        runRemovalWalk(id, remoteFolder, entries);
    return id;
}

bool FolderTransfers::startWork(const QUuid &id, Transfer::Direction direction)
{
    const std::shared_ptr<RemoteClient> origin = m_transferManager.client();
    if (!origin) {
        fail(id, tr("Not connected to the server."));
        return false;
    }
    Work work;
    // The origin is held weakly and compared later to see whether the connection is still the
    // same. The work runs on a sibling of it, which endWork can disconnect without ending the
    // user's own connection.
    work.origin = origin;
    work.client = origin->sibling();
    work.direction = direction;
    m_work.insert(id, work);
    return true;
}

void FolderTransfers::openTransferConnectionAlongside(const QUuid &id)
{
    // The guard may be copied on another thread but is tested only after the post, so the callback
    // goes through the application object, which is there even when this one is gone.
    QPointer<FolderTransfers> self(this);
    // Runs on the I/O thread: it only copies the guard and posts.
    m_work[id].client->connect([self, id] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id] {
                if (self && self->isActive(id))
                    self->m_transferManager.openConnectionAhead();
            },
            Qt::QueuedConnection);
    });
}

// Each step of a batch runs as one blocking job on a worker thread, so the walks, the new
// folders and the deletions wait on the batch's connection there, never on this thread.

std::function<void(QList<PlannedFile>)> FolderTransfers::handOver(const QUuid &id)
{
    // Runs on the worker thread: it only hands the files over and posts a wake-up.
    return [self = QPointer<FolderTransfers>(this), id, ready = m_work.value(id).ready](
               QList<PlannedFile> files) {
        {
            // The lock covers the append alone and is released before the post. Several posts may
            // find the list already emptied by the first; queueReadyFiles then does nothing.
            const std::lock_guard lock(ready->mutex);
            ready->files.append(std::move(files));
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id] {
                if (self)
                    self->queueReadyFiles(id);
            },
            Qt::QueuedConnection);
    };
}

// The member pointer names the count to raise, so a removal uses it with removed and a
// synchronisation with deleted.
std::function<void(qsizetype)> FolderTransfers::removalProgress(
    const QUuid &id, qsizetype TransferBatch::*count)
{
    // Runs on the worker thread: it only copies the guard and posts the count.
    return [self = QPointer<FolderTransfers>(this), id, count](qsizetype removed) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, count, removed] {
                if (self)
                    self->changeBatch(id, [count, removed](TransferBatch &batch) {
                        // A count that arrives after the batch ended is dropped, and max() keeps a
                        // late 7 from replacing an 8.
                        if (batch.state == TransferBatch::State::running)
                            batch.*count = std::max(batch.*count, removed);
                    });
            },
            Qt::QueuedConnection);
    };
}

QCoro::Task<> FolderTransfers::runDownload(
    QUuid id, QString remoteFolder, QList<RemoteEntry> entries, QString localFolder)
{
    // The parameters are values and the Work is a copy, because the caller's arguments, the entry
    // in m_work and this object may be gone when the co_await returns. Past it the code goes
    // through self.
    QPointer<FolderTransfers> self(this);
    const Work work = m_work.value(id);
    // Started in a statement of its own: a lambda with captures inside a co_await
    // expression is destroyed twice by this compiler.
    const auto onReady = handOver(id);
    QFuture<BatchPlan> planning = QtConcurrent::run(
        [client = work.client, stop = work.stop, remoteFolder, entries, localFolder, onReady,
            connections = m_transferManager.transfersAtOnce()] {
            return planDownload(
                *client, remoteFolder, entries, localFolder, *stop, onReady, {}, connections);
        });
    BatchPlan plan = co_await planning;
    if (self)
        self->offerPlan(id, std::move(plan));
}

QCoro::Task<> FolderTransfers::runUpload(QUuid id, QStringList localPaths, QString remoteFolder)
{
    QPointer<FolderTransfers> self(this);
    const Work work = m_work.value(id);
    const auto onReady = handOver(id);
    QFuture<BatchPlan> planning
        = QtConcurrent::run([client = work.client, stop = work.stop, localPaths, remoteFolder,
                                onReady, connections = m_transferManager.transfersAtOnce()] {
              return planUpload(*client, localPaths, remoteFolder, *stop, onReady, {}, connections);
          });
    BatchPlan plan = co_await planning;
    if (self)
        self->offerPlan(id, std::move(plan));
}

QCoro::Task<> FolderTransfers::runSynchronizationFolders(QUuid id, SynchronizationRequest request)
{
    QPointer<FolderTransfers> self(this);
    const Work work = m_work.value(id);
    QFuture<SynchronizationFolders> making
        = QtConcurrent::run([client = work.client, stop = work.stop, request] {
              return makeSynchronizationFolders(*client, request, *stop);
          });
    SynchronizationFolders made = co_await making;
    // A cancel ends the batch and drops its Work; folders made by then stay, but no files are
    // queued.
    if (!self || !self->isActive(id) || !self->m_work.contains(id))
        co_return;
    self->changeBatch(id, [&made](TransferBatch &batch) { batch.refused.append(made.refused); });
    // The files replace what the destination holds: the preview showed them as changed.
    self->m_work[id].files = std::move(made.files);
    // Called with an empty list too, as it ends the Work and leads on to finishIfDone. No answers
    // were recorded, so a file marked as existing would be skipped there.
    self->queueFiles(id);
}

QCoro::Task<> FolderTransfers::runDeletions(QUuid id)
{
    QPointer<FolderTransfers> self(this);
    // take() removes the entry, so finishIfDone does not start the deletions a second time when it
    // is called at the end.
    const PendingDeletions pending = m_pendingDeletions.take(id);
    // An upload makes the server match, so the server's extra entries go; a download deletes local
    // ones, and its Work then has no client.
    const bool remote = pending.direction == Transfer::Direction::upload;
    Work work;
    work.origin = pending.origin;
    work.direction = pending.direction;
    if (remote) {
        const std::shared_ptr<RemoteClient> origin = pending.origin.lock();
        if (!origin || m_transferManager.client() != origin) {
            fail(id, tr("The connection changed before the deletions; nothing was deleted."));
            co_return;
        }
        work.client = origin->sibling();
    }
    // With a Work in place cancel can stop the job, and finishIfDone holds back until the
    // deletions are through.
    m_work.insert(id, work);
    auto onRemoved = removalProgress(id, &TransferBatch::deleted);
    QFuture<RemovalOutcome> removing = QtConcurrent::run(
        [client = work.client, stop = work.stop, pending, onRemoved] {
            if (!client)
                return removeLocalEntries(pending.localFolder, pending.deletions, onRemoved, *stop);
            QList<RemovalStep> steps;
            for (const SynchronizationRequest::Deletion &deletion : pending.deletions)
                steps.append({joinedRemotePath(pending.remoteFolder, deletion.relativePath),
                    deletion.isFolder});
            return removeTree(*client, steps, onRemoved, *stop);
        });
    const RemovalOutcome outcome = co_await removing;
    if (!self || !self->isActive(id))
        co_return;
    // The Work has to go first, because finishIfDone does nothing while one is there.
    self->endWork(id);
    self->changeBatch(id, [&outcome](TransferBatch &batch) { batch.deleted = outcome.removed; });
    if (outcome.failure)
        self->fail(id, *outcome.failure);
    else
        self->finishIfDone(id);
}

void FolderTransfers::offerPlan(const QUuid &id, BatchPlan plan)
{
    // A plan for a batch that was cancelled or failed meanwhile is dropped.
    if (!isActive(id) || !m_work.contains(id))
        return;
    // Files handed over but not yet queued go first, whatever order the posts arrive in.
    queueReadyFiles(id);
    if (!isActive(id))
        return;
    changeBatch(id, [&plan](TransferBatch &batch) {
        batch.folderCount = plan.folderCount;
        batch.skipped.append(plan.skipped);
        batch.refused.append(plan.refused);
    });
    // The files queued while the walk was going on are not called back: they run on and are still
    // counted, though the batch shows as failed.
    if (plan.error) {
        fail(id, *plan.error);
        return;
    }
    QList<TransferBatch::Conflict> conflicts;
    for (const PlannedFile &file : std::as_const(plan.files))
        if (file.exists)
            conflicts.append({file.remotePath, file.existingBytes, file.size,
                file.canResumeOn(plan.serverResumes)});
    // Questions are asked from the front of this list, so sorting it makes them come in path
    // order.
    std::sort(conflicts.begin(), conflicts.end(),
        [](const auto &left, const auto &right) { return left.remotePath < right.remotePath; });
    m_work[id].files = std::move(plan.files);
    if (conflicts.isEmpty()) {
        queueFiles(id);
        return;
    }
    changeBatch(id, [&conflicts](TransferBatch &batch) {
        batch.state = TransferBatch::State::awaitingAnswer;
        batch.conflicts = std::move(conflicts);
    });
    if (m_existingFilesAnswer)
        resolveConflict(id, *m_existingFilesAnswer, true);
    else
        Q_EMIT answerNeeded(id);
}

void FolderTransfers::resolveConflict(
    const QUuid &id, TransferBatch::ConflictAnswer answer, bool applyToRemaining)
{
    const TransferBatch *found = batch(id);
    if (!found || found->kind == TransferBatch::Kind::removal
        || found->state != TransferBatch::State::awaitingAnswer || found->conflicts.isEmpty()
        || !m_work.contains(id))
        return;
    const bool resume = answer == TransferBatch::ConflictAnswer::resume;
    // Resume for all may start on a file that cannot be continued: that one is kept too.
    if (resume && !applyToRemaining && !found->conflicts.first().canResume)
        return;
    // Answers are taken from the front: of 5 conflicts, one answer leaves 4, and the same answer
    // for the rest leaves none.
    const qsizetype answered = applyToRemaining ? found->conflicts.size() : 1;
    Work &work = m_work[id];
    changeBatch(id, [&](TransferBatch &batch) {
        for (const TransferBatch::Conflict &conflict : batch.conflicts.first(answered)) {
            // Resume for all continues the files that can be; the others are kept as they are.
            const TransferBatch::ConflictAnswer taken
                = resume && !conflict.canResume ? TransferBatch::ConflictAnswer::skip : answer;
            // Keyed by remote path, under which queueFiles looks the answer up. Resume for all
            // over three files, one of them not resumable, gives two resumed and one skipped, with
            // that one in unresumable for its own wording.
            work.answers.insert(conflict.remotePath, taken);
            if (taken != answer)
                work.unresumable.insert(conflict.remotePath);
            TransferBatch::ConflictAnswers &answers = batch.conflictAnswers;
            ++(taken == TransferBatch::ConflictAnswer::replace       ? answers.replaced
                    : taken == TransferBatch::ConflictAnswer::resume ? answers.resumed
                                                                     : answers.skipped);
        }
        batch.conflicts.remove(0, answered);
    });
    // The files are queued together after the last answer; until then the Work and its connection
    // are kept.
    if (batch(id)->conflicts.isEmpty())
        queueFiles(id);
    else
        Q_EMIT answerNeeded(id);
}

void FolderTransfers::queueFiles(const QUuid &id)
{
    // The copy outlives endWork, which must come before finishIfDone: while the Work is there the
    // batch counts as unfinished. Planning is over, so its connection can close.
    const Work work = m_work.value(id);
    endWork(id);
    QList<PlannedFile> files;
    QList<TransferBatch::LeftItem> skipped;
    for (PlannedFile file : work.files) {
        // An existing file without an answer is skipped, so it is not overwritten unasked; a free
        // destination needs no answer and goes through as replace.
        const TransferBatch::ConflictAnswer answer = file.exists
            ? work.answers.value(file.remotePath, TransferBatch::ConflictAnswer::skip)
            : TransferBatch::ConflictAnswer::replace;
        if (answer == TransferBatch::ConflictAnswer::skip) {
            skipped.append({file.remotePath,
                work.unresumable.contains(file.remotePath)
                    ? tr("Exists already and cannot be resumed; skipped")
                    : tr("Exists already; skipped")});
            continue;
        }
        file.continuesDestination = answer == TransferBatch::ConflictAnswer::resume;
        files.append(file);
    }
    if (!enqueueFiles(id, work.origin, work.direction, files, skipped))
        return;
    // Set before finishIfDone, which acts on no other state. If the batch has queued no file at
    // all, 0 of 0 are outstanding and it can end right here.
    changeBatch(id, [](TransferBatch &batch) { batch.state = TransferBatch::State::running; });
    finishIfDone(id);
}

void FolderTransfers::queueReadyFiles(const QUuid &id)
{
    const auto work = m_work.constFind(id);
    if (work == m_work.cend() || !isActive(id))
        return;
    QList<PlannedFile> files;
    {
        const std::lock_guard lock(work->ready->mutex);
        // Swapping takes the whole list in one short lock, so the worker is hardly held up and no
        // file is queued twice.
        files.swap(work->ready->files);
    }
    if (files.isEmpty())
        return;
    if (!enqueueFiles(id, work->origin, work->direction, files))
        return;
    // Lets the batch show progress while the walk goes on; the Work still there keeps finishIfDone
    // from ending it between two listings.
    changeBatch(id, [](TransferBatch &batch) {
        if (batch.state == TransferBatch::State::preparing)
            batch.state = TransferBatch::State::running;
    });
}

bool FolderTransfers::enqueueFiles(const QUuid &id, const std::weak_ptr<RemoteClient> &origin,
    Transfer::Direction direction, const QList<PlannedFile> &files,
    QList<TransferBatch::LeftItem> skipped)
{
    // Files go to the server the batch was planned for, never to a newer connection's.
    if (m_transferManager.client() != origin.lock()) {
        fail(id, tr("The connection changed before the files were queued; nothing more was sent."));
        return false;
    }
    const TransferBatch *owner = batch(id);
    QList<Transfer> transfers;
    qint64 plannedBytes = 0;
    for (const PlannedFile &file : files) {
        transfers.append(Transfer(QUrl::fromLocalFile(file.localPath), file.remotePath, direction));
        transfers.last().continuesDestination = file.continuesDestination;
        // The walk's listing gave the size a moment ago: no SIZE for each file.
        transfers.last().listedSize = file.listedSize;
        transfers.last().listedModified = file.listedModified;
        transfers.last().batchId = id;
        transfers.last().siteName = owner->siteName;
        // Entered before enqueue() below, and the ids put into the batch as well, so that a change
        // reported while a file is being queued finds its batch with the full total.
        m_files.insert(transfers.last().id, {id, file.size, 0, Transfer::Status::queued});
        plannedBytes += file.size;
    }
    changeBatch(id, [&](TransferBatch &batch) {
        batch.skipped.append(skipped);
        for (const Transfer &transfer : std::as_const(transfers))
            batch.transferIds.append(transfer.id);
        batch.plannedBytes += plannedBytes;
    });
    for (const Transfer &transfer : std::as_const(transfers))
        m_transferManager.enqueue(transfer);
    return true;
}

void FolderTransfers::finishIfDone(const QUuid &id)
{
    // With 10 files, 8 completed and 1 failed it waits, as 9 is below 10; a finished, waiting or
    // still working batch is left alone.
    const TransferBatch *owner = batch(id);
    // A batch still walking or waiting for its answer has more to come.
    if (!owner || owner->state != TransferBatch::State::running || m_work.contains(id)
        || owner->filesCompleted + owner->filesFailed < owner->filesTotal())
        return;
    if (m_pendingDeletions.contains(id)) {
        runDeletions(id);
        return;
    }
    // Even one failed file makes the batch failed. Refused folders do so for a synchronisation
    // alone; a download or upload completes and lists them in refused.
    if (owner->filesFailed > 0)
        finish(id, TransferBatch::State::failed,
            tr("%1 of %2 files failed").arg(owner->filesFailed).arg(owner->filesTotal()));
    else if (owner->synchronizes && !owner->refused.isEmpty())
        finish(id, TransferBatch::State::failed, tr("Some folders could not be made"));
    else
        finish(id, TransferBatch::State::completed);
}

QCoro::Task<> FolderTransfers::runRemovalWalk(
    QUuid id, QString remoteFolder, QList<RemoteEntry> entries)
{
    QPointer<FolderTransfers> self(this);
    const Work work = m_work.value(id);
    QFuture<RemovalPlan> planning
        = QtConcurrent::run([client = work.client, remoteFolder, entries] {
              return planRemoval(*client, remoteFolder, entries);
          });
    RemovalPlan plan = co_await planning;
    if (!self || !self->isActive(id) || !self->m_work.contains(id))
        co_return;
    self->changeBatch(id, [&plan](TransferBatch &batch) {
        batch.refused = plan.refused;
        batch.removalFiles = plan.files;
        batch.removalFolders = plan.folders;
        batch.folderCount = plan.folders;
    });
    if (plan.error) {
        self->fail(id, *plan.error);
        co_return;
    }
    // The steps wait in the Work, with the connection, for confirmRemoval. The state changes
    // before the signal, so a receiver may confirm directly from it.
    self->m_work[id].removalSteps = std::move(plan.steps);
    self->changeBatch(
        id, [](TransferBatch &batch) { batch.state = TransferBatch::State::awaitingAnswer; });
    Q_EMIT self->answerNeeded(id);
}

void FolderTransfers::confirmRemoval(const QUuid &id)
{
    const TransferBatch *found = batch(id);
    if (!found || found->kind != TransferBatch::Kind::removal
        || found->state != TransferBatch::State::awaitingAnswer || !m_work.contains(id))
        return;
    // Changed before the job starts, so a second confirmation no longer finds the batch waiting.
    changeBatch(id, [](TransferBatch &batch) { batch.state = TransferBatch::State::running; });
    runRemoval(id);
}

QCoro::Task<> FolderTransfers::runRemoval(QUuid id)
{
    QPointer<FolderTransfers> self(this);
    const Work work = m_work.value(id);
    auto onRemoved = removalProgress(id, &TransferBatch::removed);
    QFuture<RemovalOutcome> removing = QtConcurrent::run(
        [client = work.client, stop = work.stop, steps = work.removalSteps, onRemoved] {
            return removeTree(*client, steps, onRemoved, *stop);
        });
    const RemovalOutcome outcome = co_await removing;
    if (!self)
        co_return;
    // Reached after a cancel too: the batch then keeps its cancelled state, since finish() ignores
    // ended batches, but still gets the true count of entries removed.
    self->endWork(id);
    // The posted counts may still be on their way; the outcome has the last one.
    self->changeBatch(id, [&outcome](TransferBatch &batch) { batch.removed = outcome.removed; });
    if (outcome.failure)
        self->fail(id, *outcome.failure);
    else
        self->finish(id, TransferBatch::State::completed);
}

// Closes a batch's step, whether it ran to its end or not; without a Work it does nothing. The
// stop flag is set before the disconnect, so planDownload, if thrown out by it, reports a
// cancellation and not a connection error.
void FolderTransfers::endWork(const QUuid &id)
{
    const auto work = m_work.constFind(id);
    if (work == m_work.cend())
        return;
    *work->stop = true;
    // A synchronisation's local deletions need no connection.
    if (work->client)
        work->client->disconnect();
    m_work.erase(work);
}

void FolderTransfers::cancel(const QUuid &id)
{
    const TransferBatch *found = batch(id);
    if (!found || found->isFinished())
        return;
    endWork(id);
    // Copied because the receivers of finish()'s signals may clear the batch and with it the list.
    const QList<QUuid> transferIds = found->transferIds;
    // Ends the batch first: the transfers cancelled after it are then counted without finishIfDone
    // turning the state to failed.
    finish(id, TransferBatch::State::cancelled);
    // The queue stops only what waits or runs.
    for (const QUuid &transferId : transferIds)
        m_transferManager.cancel(transferId);
}

void FolderTransfers::clearFinished()
{
    QSet<QUuid> cleared;
    m_batches.removeIf([this, &cleared](const TransferBatch &batch) {
        if (!batch.isFinished())
            return false;
        for (const QUuid &transferId : batch.transferIds)
            m_files.remove(transferId);
        cleared.insert(batch.id);
        return true;
    });
    if (cleared.isEmpty())
        return;
    // Clearing shifts the indexes sent with batchAdded and batchChanged, so receivers are told
    // before anything else is sent for the batches that remain.
    Q_EMIT batchesRemoved();
    // The batch's row stood for its files: they go with it.
    m_transferManager.clearBatches(cleared);
}

void FolderTransfers::handleTransferChanged(int index)
{
    const Transfer &transfer = m_transferManager.transferAt(index);
    const auto file = m_files.find(transfer.id);
    if (file == m_files.end())
        return;
    const Transfer::Status before = file->status;
    const Transfer::Status after = transfer.status;
    // The last progress report may arrive after the outcome; a completed file counts whole.
    const qint64 bytes = after == Transfer::Status::completed
        ? std::max(transfer.bytesTransferred, file->plannedSize)
        : transfer.bytesTransferred;
    // The batch total moves by the difference: a file planned at 1000 bytes and last reported at
    // 950 adds 50 when it completes, and a retry that goes from 600 back to 0 takes its 600 off
    // again.
    const qint64 bytesDelta = bytes - file->bytes;
    file->bytes = bytes;
    file->status = after;
    const bool timeNotKept = after == Transfer::Status::completed && transfer.timeNotKept;
    // Comes to 1, 0 or -1, so a file that is retried and done again is not counted twice.
    const int timeNotKeptDelta = int(timeNotKept) - int(file->timeNotKept);
    file->timeNotKept = timeNotKept;
    const QUuid batchId = file->batchId;
    const bool ends = !isEnded(before) && isEnded(after);
    // A retried file is back in the queue: its old outcome no longer counts.
    const bool restarts = isEnded(before) && !isEnded(after);
    if (bytesDelta == 0 && !ends && !restarts && timeNotKeptDelta == 0)
        return;
    changeBatch(batchId, [&](TransferBatch &batch) {
        batch.bytesDone += bytesDelta;
        batch.timesNotKept += timeNotKeptDelta;
        // A file that ends is added to the count of its new outcome, one that restarts is taken
        // from the count of its old one; otherwise the step of 0 makes the choice of counter
        // harmless. Cancelled files count as failed.
        const int step = ends ? 1 : restarts ? -1 : 0;
        const Transfer::Status outcome = ends ? after : before;
        if (outcome == Transfer::Status::completed)
            batch.filesCompleted += step;
        else
            batch.filesFailed += step;
        // A file retried on its own brings its ended batch back to following it.
        if (restarts
            && (batch.state == TransferBatch::State::failed
                || batch.state == TransferBatch::State::cancelled)) {
            batch.state = TransferBatch::State::running;
            batch.error.reset();
        }
    });
    if (ends)
        finishIfDone(batchId);
}

void FolderTransfers::retry(const QUuid &id)
{
    const TransferBatch *found = batch(id);
    // A removal has no transfers to take back, and its steps went with its Work.
    if (!found || found->kind == TransferBatch::Kind::removal || !found->isFinished())
        return;
    const QList<QUuid> transferIds = found->transferIds;
    if (found->state == TransferBatch::State::cancelled)
        changeBatch(id, [](TransferBatch &batch) {
            batch.state = TransferBatch::State::running;
            batch.error.reset();
        });
    // The queue takes back only what failed or was cancelled.
    for (const QUuid &transferId : transferIds)
        m_transferManager.retry(transferId);
}

QUuid FolderTransfers::addBatch(TransferBatch batch)
{
    // The id is taken before the batch is moved away, and the signal sent after the append, so the
    // index is valid for its receivers.
    const QUuid id = batch.id;
    m_batches.append(std::move(batch));
    Q_EMIT batchAdded(int(m_batches.size() - 1));
    return id;
}

qsizetype FolderTransfers::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_batches.size(); ++i)
        if (m_batches[i].id == id)
            return i;
    return -1;
}

bool FolderTransfers::isActive(const QUuid &id) const
{
    const TransferBatch *found = batch(id);
    // An id that is unknown or cleared is not active either, so late results for such a batch are
    // turned away by the same test.
    return found && !found->isFinished();
}

template<typename Change> void FolderTransfers::changeBatch(const QUuid &id, Change change)
{
    // Batches in the list are changed through here, so that each change is announced. The change
    // must not add or clear batches, which would pull the element from under it.
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    change(m_batches[index]);
    Q_EMIT batchChanged(int(index));
}

void FolderTransfers::finish(
    const QUuid &id, TransferBatch::State state, std::optional<QString> error)
{
    // The first end counts: a failure that arrives after a cancel changes nothing.
    if (!isActive(id))
        return;
    // A batch that ends drops its deletions, so files retried later do not set them off.
    m_pendingDeletions.remove(id);
    changeBatch(id, [state, &error](TransferBatch &batch) {
        batch.state = state;
        batch.error = std::move(error);
    });
    // The transfer connection opened for its files is let go when none were queued.
    if (const TransferBatch *ended = batch(id);
        ended->kind != TransferBatch::Kind::removal && ended->transferIds.isEmpty())
        m_transferManager.closeIdleConnection();
    Q_EMIT batchFinished(id);
}

void FolderTransfers::fail(const QUuid &id, const QString &error)
{
    // Stops the running step before the batch ends; transfers already queued are left to run.
    endWork(id);
    finish(id, TransferBatch::State::failed, error);
}

} // namespace Orvanta
