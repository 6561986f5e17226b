#include "transfers/transfermanager.h"

#include <coroutine>
#include <exception>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <QCoroFuture>

#include "common/bytecountformatter.h"
#include "remote/failuretext.h"
#include "remote/ftperror.h"
#include "remote/transfercancellation.h"

namespace Orvanta {

namespace {

constexpr std::chrono::milliseconds defaultIdleTimeout {15000};
/// A speed shown before this much time has passed would mostly be noise.
constexpr qint64 speedAfterMilliseconds = 500;

/// Resumes a coroutine behind the events already posted to the application: the progress
/// reports an operation posted before it ended are all applied before its outcome.
struct AfterPostedReports
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

QStringView remoteDirectory(QStringView remotePath)
{
    const qsizetype slash = remotePath.lastIndexOf(u'/');
    return slash <= 0 ? QStringView(u"/") : remotePath.left(slash);
}

} // namespace

TransferManager::TransferManager(QObject *parent)
    : QObject(parent)
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(defaultIdleTimeout);
    connect(&m_idleTimer, &QTimer::timeout, this, &TransferManager::closeIdleConnection);
}

TransferManager::~TransferManager()
{
    for (const Entry &entry : m_entries) {
        if (entry.cancellation)
            entry.cancellation->cancel();
        removePartialFile(entry);
    }
}

QList<Transfer> TransferManager::transfers() const
{
    QList<Transfer> transfers;
    transfers.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        transfers.append(entry.transfer);
    return transfers;
}

qsizetype TransferManager::activeCount() const
{
    return std::count_if(m_entries.begin(), m_entries.end(),
        [](const Entry &entry) { return entry.transfer.canCancel(); });
}

qint64 TransferManager::bytesLeft() const
{
    qint64 left = 0;
    for (const Entry &entry : m_entries) {
        if (!entry.transfer.canCancel())
            continue;
        const std::optional<qint64> total
            = entry.transfer.totalBytes ? entry.transfer.totalBytes : entry.expectedBytes;
        if (total)
            left += std::max<qint64>(0, *total - entry.transfer.bytesTransferred);
    }
    return left;
}

QString TransferManager::summaryText() const
{
    if (m_entries.isEmpty())
        return {};
    const qsizetype completed = std::count_if(m_entries.begin(), m_entries.end(),
        [](const Entry &entry) { return entry.transfer.status == Transfer::Status::completed; });
    QString counts = tr("%1 of %2").arg(completed).arg(m_entries.size());
    const qint64 left = bytesLeft();
    if (left == 0)
        return counts;
    return tr("%1 · %2 left").arg(counts, formatByteCount(left));
}

QString TransferManager::partialPath(const Transfer &transfer)
{
    const QFileInfo destination(transfer.localURL.toLocalFile());
    return destination.dir().filePath(
        QStringLiteral(".%1.%2.part")
            .arg(destination.fileName(), transfer.id.toString(QUuid::Id128).left(8)));
}

void TransferManager::setClient(const std::shared_ptr<RemoteClient> &client)
{
    // Transfers get a connection of their own, so the session's browsing never waits
    // behind them; it is made from the configuration now, password included, and kept
    // only in memory.
    m_client = client ? client->sibling() : nullptr;
    if (!m_client)
        return;
    for (Entry &entry : m_entries)
        if (!entry.client && entry.transfer.status == Transfer::Status::queued)
            entry.client = m_client;
    processQueue();
}

void TransferManager::setIdleTimeout(std::chrono::milliseconds timeout)
{
    m_idleTimer.setInterval(timeout);
}

void TransferManager::enqueue(const Transfer &transfer)
{
    Entry entry;
    entry.transfer = transfer;
    entry.client = transfer.status == Transfer::Status::queued ? m_client : nullptr;
    entry.ticket = m_nextTicket++;
    if (transfer.direction == Transfer::Direction::upload) {
        const QFileInfo local(transfer.localURL.toLocalFile());
        if (local.isFile())
            entry.expectedBytes = local.size();
    }
    if (transfer.status == Transfer::Status::queued)
        m_waiting.emplace(entry.ticket, transfer.id);
    if (!m_positions.contains(transfer.id))
        m_positions.insert(transfer.id, m_entries.size());
    m_entries.append(std::move(entry));
    Q_EMIT transferAdded(int(m_entries.size() - 1));
    Q_EMIT transfersChanged();
    processQueue();
}

void TransferManager::openConnectionAhead()
{
    // A running transfer or an idle connection already holds the login.
    if (!m_client || m_isProcessing || m_idleClient == m_client)
        return;
    m_client->connect();
    keepConnectionFor(m_client);
}

void TransferManager::cancel(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    Entry &entry = m_entries[index];
    if (entry.transfer.status == Transfer::Status::transferring) {
        // The running job settles the entry once the engine has stopped.
        if (entry.cancellation)
            entry.cancellation->cancel();
        return;
    }
    if (entry.transfer.status != Transfer::Status::queued)
        return;
    m_waiting.erase(entry.ticket);
    entry.client.reset();
    removePartialFile(entry);
    changeEntry(index, [](Transfer &transfer) {
        transfer.status = Transfer::Status::cancelled;
        transfer.bytesPerSecond.reset();
    });
    processQueue();
}

void TransferManager::retry(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || !m_entries[index].transfer.canRetry())
        return;
    Entry &entry = m_entries[index];
    // The same server as before, on a fresh connection of its own when the old one is gone.
    if (!entry.client)
        entry.client = m_client;
    entry.ticket = m_nextTicket++;
    m_waiting.emplace(entry.ticket, id);
    changeEntry(index, [](Transfer &transfer) {
        transfer.status = Transfer::Status::queued;
        transfer.error.reset();
        transfer.bytesTransferred = 0;
        transfer.totalBytes.reset();
        transfer.bytesPerSecond.reset();
        transfer.remotePartLeft = false;
    });
    processQueue();
}

QCoro::Task<> TransferManager::removeRemotePart(QUuid id)
{
    QPointer<TransferManager> self(this);
    const qsizetype index = indexOf(id);
    if (index < 0 || !m_entries[index].transfer.remotePartLeft || !m_entries[index].client)
        co_return;
    const std::shared_ptr<RemoteClient> client = m_entries[index].client;
    std::optional<QString> failure;
    try {
        co_await client->remove(m_entries[index].transfer.remotePath, false);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    const qsizetype now = indexOf(id);
    if (now < 0 || m_entries[now].transfer.status != Transfer::Status::cancelled)
        co_return;
    changeEntry(now, [&failure](Transfer &transfer) {
        transfer.remotePartLeft = failure.has_value();
        transfer.error = failure;
    });
    keepConnectionFor(client);
}

void TransferManager::clearCompleted()
{
    removeFinished([](const Transfer &transfer) { return transfer.batchId.isNull(); });
}

void TransferManager::clearBatches(const QSet<QUuid> &batchIds)
{
    // Let go of the files still running, so they stay reachable in the panel.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].transfer.isFinished() && batchIds.contains(m_entries[i].transfer.batchId))
            changeEntry(i, [](Transfer &transfer) { transfer.batchId = QUuid(); });
    removeFinished(
        [&batchIds](const Transfer &transfer) { return batchIds.contains(transfer.batchId); });
}

template<typename Predicate> void TransferManager::removeFinished(Predicate leaves)
{
    const qsizetype removed = m_entries.removeIf([this, &leaves](const Entry &entry) {
        if (!entry.transfer.isFinished() || !leaves(entry.transfer))
            return false;
        removePartialFile(entry);
        return true;
    });
    if (removed == 0)
        return;
    m_positions.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (!m_positions.contains(m_entries[i].transfer.id))
            m_positions.insert(m_entries[i].transfer.id, i);
    Q_EMIT transfersRemoved();
    Q_EMIT transfersChanged();
}

void TransferManager::processQueue()
{
    if (m_isProcessing)
        return;
    if (m_waiting.empty())
        return;
    const qsizetype next = indexOf(m_waiting.begin()->second);
    // Entries queued after one still waiting for its server wait too.
    if (!m_entries[next].client)
        return;
    m_isProcessing = true;
    runNext(m_entries[next].transfer.id, m_entries[next].client);
}

QCoro::Task<> TransferManager::runNext(QUuid id, std::shared_ptr<RemoteClient> client)
{
    QPointer<TransferManager> self(this);
    if (client == m_idleClient) {
        m_idleTimer.stop();
        m_idleClient.reset();
    } else {
        closeIdleConnection();
    }
    const qsizetype index = indexOf(id);
    const auto cancellation = std::make_shared<TransferCancellation>();
    Entry &entry = m_entries[index];
    m_waiting.erase(entry.ticket);
    entry.cancellation = cancellation;
    entry.clock.start();
    entry.bytesAtStart = 0;
    const Transfer transfer = entry.transfer;
    changeEntry(index, [](Transfer &changed) { changed.status = Transfer::Status::transferring; });
    co_await process(transfer, client, cancellation);
    if (!self)
        co_return;
    m_isProcessing = false;
    keepConnectionFor(client);
    processQueue();
}

QCoro::Task<> TransferManager::process(Transfer transfer, std::shared_ptr<RemoteClient> client,
    std::shared_ptr<TransferCancellation> cancellation)
{
    QPointer<TransferManager> self(this);

    // Runs on the I/O thread: it only copies the guard and posts the report.
    auto onProgress = [self, id = transfer.id](qint64 bytes, std::optional<qint64> total) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, bytes, total] {
                if (self)
                    self->updateProgress(id, bytes, total);
            },
            Qt::QueuedConnection);
    };

    TransferOptions options;
    options.cancellation = cancellation;
    options.continueDestination = transfer.continuesDestination;
    std::optional<QString> failure;
    try {
        if (transfer.direction == Transfer::Direction::download) {
            if (!transfer.continuesDestination)
                options.partialPath = partialPath(transfer);
            co_await client->download(
                transfer.remotePath, transfer.localURL.toLocalFile(), onProgress, options);
        } else {
            co_await client->upload(
                transfer.localURL.toLocalFile(), transfer.remotePath, onProgress, options);
        }
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    co_await AfterPostedReports {};
    if (!self)
        co_return;
    if (const qsizetype index = indexOf(transfer.id); index >= 0)
        finish(index, failure);
}

void TransferManager::finish(qsizetype index, const std::optional<QString> &failure)
{
    Entry &entry = m_entries[index];
    const bool cancelled = failure && entry.cancellation && entry.cancellation->isCancelled();
    entry.cancellation.reset();
    const bool upload = entry.transfer.direction == Transfer::Direction::upload;
    if (cancelled) {
        // A cancelled download starts over if retried; its part is of no more use.
        removePartialFile(entry);
        changeEntry(index, [upload](Transfer &transfer) {
            transfer.status = Transfer::Status::cancelled;
            transfer.bytesPerSecond.reset();
            // A continued file was there before: deleting it would lose more than the part.
            transfer.remotePartLeft = upload && !transfer.continuesDestination;
        });
    } else if (failure) {
        changeEntry(index, [&failure](Transfer &transfer) {
            transfer.status = Transfer::Status::failed;
            transfer.error = failure;
            transfer.bytesPerSecond.reset();
        });
    } else {
        changeEntry(index, [](Transfer &transfer) {
            transfer.status = Transfer::Status::completed;
            transfer.bytesPerSecond.reset();
        });
    }
    if (!upload || !entry.client)
        return;
    const RemoteClient *server = entry.client.get();
    const QString directory = remoteDirectory(entry.transfer.remotePath).toString();
    const std::pair<const RemoteClient *, QString> key {server, directory};
    if (!failure && !m_uploadedInto.contains(key))
        m_uploadedInto.append(key);
    if (m_uploadedInto.contains(key) && !uploadsPendingInto(server, directory)) {
        m_uploadedInto.removeAll(key);
        Q_EMIT uploadsFinished(entry.client->configuration(), directory);
    }
}

bool TransferManager::uploadsPendingInto(const RemoteClient *client, const QString &directory) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.client.get() == client && entry.transfer.canCancel()
            && entry.transfer.direction == Transfer::Direction::upload
            && remoteDirectory(entry.transfer.remotePath) == directory;
    });
}

void TransferManager::updateProgress(const QUuid &id, qint64 bytes, std::optional<qint64> total)
{
    const qsizetype index = indexOf(id);
    // A report can arrive after its transfer has ended and still counts; one from an
    // earlier attempt of a transfer now waiting again does not.
    if (index < 0 || m_entries[index].transfer.status == Transfer::Status::queued)
        return;
    Entry &entry = m_entries[index];
    // The first report of an attempt says where it started (a resumed download starts
    // with the bytes it kept); the speed counts only what this attempt moved.
    if (entry.bytesAtStart == 0 && entry.transfer.bytesTransferred == 0) {
        entry.bytesAtStart = bytes;
        entry.clock.restart();
    }
    const qint64 elapsed = entry.clock.elapsed();
    std::optional<double> speed;
    if (elapsed >= speedAfterMilliseconds)
        speed = double(bytes - entry.bytesAtStart) * 1000.0 / double(elapsed);
    changeEntry(index, [bytes, speed](Transfer &transfer) {
        transfer.bytesTransferred = bytes;
        transfer.bytesPerSecond = speed;
    });
    changeEntry(index, [total](Transfer &transfer) { transfer.totalBytes = total; });
}

void TransferManager::keepConnectionFor(const std::shared_ptr<RemoteClient> &client)
{
    if (m_idleClient && m_idleClient != client)
        closeIdleConnection();
    m_idleClient = client;
    m_idleTimer.start();
}

void TransferManager::closeIdleConnection()
{
    m_idleTimer.stop();
    if (const std::shared_ptr<RemoteClient> client = std::exchange(m_idleClient, nullptr))
        client->disconnect();
}

void TransferManager::removePartialFile(const Entry &entry) const
{
    if (entry.transfer.direction == Transfer::Direction::download)
        QFile::remove(partialPath(entry.transfer));
}

qsizetype TransferManager::indexOf(const QUuid &id) const
{
    return m_positions.value(id, -1);
}

template<typename Change> void TransferManager::changeEntry(qsizetype index, Change change)
{
    change(m_entries[index].transfer);
    Q_EMIT transferChanged(int(index));
    Q_EMIT transfersChanged();
}

} // namespace Orvanta
