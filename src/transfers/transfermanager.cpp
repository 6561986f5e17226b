/*
 * Runs uploads and downloads side by side over a few connections and keeps the list of their
 * states. An entry ready to run holds a ticket in m_waiting; processQueue takes the first, picks a
 * connection and starts runNext, which awaits process and then calls processQueue again.
 * Coroutines can outlast the manager, and entries can move while they wait, so they check a guard
 * pointer and look entries up by id before going on. Progress and logins are reported from an I/O
 * thread by queued calls to the application object. Listed transfers change through changeEntry,
 * which emits the signals.
 */
#include "transfers/transfermanager.h"

#include <atomic>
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
#include "transfers/timekeeping.h"
#include "remote/ratelimiter.h"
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
    // Never ready, so the coroutine gives way to the event loop each time.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        // Reports are posted to this same object, and Qt delivers queued calls to one object in
        // the order posted. With reports of 600 and 1000 bytes pending, both reach updateProgress
        // before finish() runs; without this wait a row could read as completed at 600 bytes.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

QStringView remoteDirectory(QStringView remotePath)
{
    // Example: /docs/a.txt gives /docs. A file directly under the root has its slash at 0, a bare
    // name has none (-1), and both give the root.
    const qsizetype slash = remotePath.lastIndexOf(u'/');
    return slash <= 0 ? QStringView(u"/") : remotePath.left(slash);
}

} // namespace

TransferManager::TransferManager(QObject *parent)
    : QObject(parent)
    , m_downloadLimit(std::make_shared<RateLimiter>())
    , m_uploadLimit(std::make_shared<RateLimiter>())
{
    // Each start() begins the interval anew, so idle connections close only after a full interval
    // without one.
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(defaultIdleTimeout);
    connect(&m_idleTimer, &QTimer::timeout, this, &TransferManager::closeIdleConnection);
}

TransferManager::~TransferManager()
{
    // Coroutines still waiting find their guard pointer null later and return without touching the
    // manager. Parts stay only when m_keepsPartsOnExit is set, and then only those of transfers
    // that did not complete.
    for (const Entry &entry : m_entries) {
        if (entry.cancellation)
            entry.cancellation->cancel();
        if (!m_keepsPartsOnExit || entry.transfer.status == Transfer::Status::completed)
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
    // Counts queued and transferring entries, including restored ones that still wait for Start.
    return std::count_if(m_entries.begin(), m_entries.end(),
        [](const Entry &entry) { return entry.transfer.canCancel(); });
}

qint64 TransferManager::bytesLeft() const
{
    qint64 left = 0;
    for (const Entry &entry : m_entries) {
        if (!entry.transfer.canCancel())
            continue;
        // Until a run reports a total, expectedBytes stands in, which enqueue() fills in for
        // uploads only; a download without a total adds nothing. Example: 400 of 1000 bytes done
        // and a 300-byte upload not yet begun make 600 + 300 = 900.
        const std::optional<qint64> total
            = entry.transfer.totalBytes ? entry.transfer.totalBytes : entry.expectedBytes;
        // A count beyond the total must not reduce what the other transfers have left.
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
    // Failed and cancelled entries count in the total but not as completed: 3 completed, 1 failed
    // and 2 waiting give "3 of 6".
    QString counts = tr("%1 of %2").arg(completed).arg(m_entries.size());
    const qint64 left = bytesLeft();
    // Zero can also mean that no size is known yet, so the text then says nothing of bytes.
    QString summary = left == 0 ? counts : tr("%1 · %2 left").arg(counts, formatByteCount(left));
    if (const std::optional<int> limit = connectionLimit())
        summary = *limit == 1
            ? tr("%1 · 1 connection: the server allows no more").arg(summary)
            : tr("%1 · %2 connections: the server allows no more").arg(summary).arg(*limit);
    return summary;
}

void TransferManager::setTransfersAtOnce(int count)
{
    count = std::clamp(count, 1, 10);
    if (count == m_transfersAtOnce)
        return;
    // connectionLimit() depends on m_transfersAtOnce, so it is read before and after the change:
    // with 3 connections allowed, going from 2 at once to 5 makes a limit of 3 appear.
    const std::optional<int> limitBefore = connectionLimit();
    m_transfersAtOnce = count;
    if (connectionLimit() != limitBefore) {
        Q_EMIT connectionLimitChanged();
        Q_EMIT transfersChanged();
    }
    // A higher count can start more right away. A lower one stops nothing: new transfers just wait
    // until m_running has fallen below it.
    processQueue();
}

void TransferManager::setSpeedLimits(qint64 downloadBytesPerSecond, qint64 uploadBytesPerSecond)
{
    m_downloadLimit->setBytesPerSecond(downloadBytesPerSecond);
    m_uploadLimit->setBytesPerSecond(uploadBytesPerSecond);
}

std::optional<int> TransferManager::connectionLimit() const
{
    if (!m_client)
        return std::nullopt;
    const auto found = m_connections.find(m_client.get());
    // A limit is told only when it holds transfers back: 2 allowed with 5 wanted gives 2, while 5
    // allowed with 5 wanted gives nothing.
    if (found == m_connections.end() || !found->second.allowed
        || *found->second.allowed >= m_transfersAtOnce)
        return std::nullopt;
    return found->second.allowed;
}

QString TransferManager::partialPath(const Transfer &transfer)
{
    // For report.pdf and an id beginning 1a2b3c4d this gives .report.pdf.1a2b3c4d.part in the
    // destination's folder. Id128 writes the id without braces or hyphens, so the eight characters
    // are all hex digits. A retry keeps the id and so finds the same part.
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
    const std::optional<int> limitBefore = connectionLimit();
    m_client = client ? client->sibling() : nullptr;
    if (connectionLimit() != limitBefore)
        Q_EMIT connectionLimitChanged();
    // Entries that already have a client keep it, so running transfers go on when the session's
    // client is taken away.
    if (!m_client)
        return;
    // Transfers brought back from an earlier run keep the server they were queued for.
    for (Entry &entry : m_entries)
        if (!entry.client && entry.transfer.status == Transfer::Status::queued
            && !entry.transfer.waitsForStart)
            entry.client = m_client;
    // The first waiting entry may have been held up for want of a server.
    processQueue();
}

void TransferManager::setIdleTimeout(std::chrono::milliseconds timeout)
{
    m_idleTimer.setInterval(timeout);
}

void TransferManager::enqueue(const Transfer &transfer)
{
    enqueue(transfer, m_client);
}

// Takes a transfer in any state, but only a queued one gets a server and a place in m_waiting; the
// others are just listed. The signals go out once the entry and its position are stored, because
// the list model reads the entry back at once. processQueue() comes last, since it may change a
// row that listeners must already know.
void TransferManager::enqueue(const Transfer &transfer, const std::shared_ptr<RemoteClient> &server)
{
    Entry entry;
    entry.transfer = transfer;
    entry.client = transfer.status == Transfer::Status::queued ? server : nullptr;
    // Tickets only grow, so a transfer queued or retried later stands behind the earlier ones.
    entry.ticket = m_nextTicket++;
    if (transfer.direction == Transfer::Direction::upload) {
        const QFileInfo local(transfer.localURL.toLocalFile());
        if (local.isFile())
            entry.expectedBytes = local.size();
    }
    if (transfer.status == Transfer::Status::queued)
        m_waiting.emplace(entry.ticket, transfer.id);
    // An id that is already listed keeps pointing at its first entry.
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
    if (!m_client)
        return;
    if (const auto open = m_connections.find(m_client.get());
        open != m_connections.end() && !open->second.connections.isEmpty())
        return;
    // The result is not awaited. The connection is recorded as not logged in, so the first
    // transfer on it calls connect() itself, and a refusal then becomes that transfer's failure.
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
    // A restored entry that was not started has no place in m_waiting; erasing its ticket then
    // does nothing.
    m_waiting.erase(entry.ticket);
    // The client is let go, but its configuration stays so that a retry can be held to the same
    // server.
    if (entry.client)
        entry.savedServer = entry.client->configuration();
    entry.client.reset();
    removePartialFile(entry);
    changeEntry(index, [](Transfer &transfer) {
        transfer.status = Transfer::Status::cancelled;
        transfer.bytesPerSecond.reset();
    });
    // The entry may have been the one holding up the queue.
    processQueue();
}

// Lists the transfer without queueing it: it gets no client and no place in m_waiting until
// start() is called. One that was running when saved comes back as queued, since that run is gone.
// Completed transfers and ids already listed are dropped.
void TransferManager::restore(Transfer transfer, const RemoteClient::Configuration &server)
{
    if (transfer.status == Transfer::Status::transferring)
        transfer.status = Transfer::Status::queued;
    if (transfer.status == Transfer::Status::completed || m_positions.contains(transfer.id))
        return;
    transfer.waitsForStart = true;
    transfer.bytesPerSecond.reset();
    // The files of a folder transfer come back as files of their own: the batch does not.
    transfer.batchId = QUuid();
    Entry entry;
    entry.transfer = std::move(transfer);
    entry.ticket = m_nextTicket++;
    entry.savedServer = server;
    entry.savedServer->password.clear();
    m_positions.insert(entry.transfer.id, m_entries.size());
    m_entries.append(std::move(entry));
    Q_EMIT transferAdded(int(m_entries.size() - 1));
    Q_EMIT transfersChanged();
}

void TransferManager::start(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || !m_entries[index].transfer.waitsForStart)
        return;
    Entry &entry = m_entries[index];
    // restore() saves a server with each entry it marks as waiting for Start, so the value is
    // there. A refusal leaves the entry waiting with the reason as its text, and start() can be
    // called again.
    if (const std::optional<QString> refusal = connectFirst(*entry.savedServer)) {
        changeEntry(index, [&refusal](Transfer &transfer) { transfer.error = refusal; });
        return;
    }
    // connectFirst() refuses when there is no client, so m_client is set here.
    entry.client = m_client;
    entry.savedServer.reset();
    const bool waiting = entry.transfer.status == Transfer::Status::queued;
    // The flag must be cleared before retry() is called: retry() hands a transfer that still has
    // it back to start(), and the two would call each other without end.
    changeEntry(index, [](Transfer &transfer) {
        transfer.waitsForStart = false;
        if (transfer.status == Transfer::Status::queued)
            transfer.error.reset();
    });
    if (!waiting) {
        retry(id);
        return;
    }
    // The new ticket puts it behind the transfers already waiting, not where it stood when
    // restored.
    entry.ticket = m_nextTicket++;
    m_waiting.emplace(entry.ticket, id);
    processQueue();
}

void TransferManager::startAll()
{
    // The ids are gathered first because start() changes entries and emits signals, whose
    // listeners could alter the list during a loop over it.
    QList<QUuid> ids;
    for (const Entry &entry : std::as_const(m_entries))
        if (entry.transfer.waitsForStart)
            ids.append(entry.transfer.id);
    for (const QUuid &id : std::as_const(ids))
        start(id);
}

bool TransferManager::hasTransfersToStart() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
        [](const Entry &entry) { return entry.transfer.waitsForStart; });
}

std::optional<QString> TransferManager::connectFirst(
    const RemoteClient::Configuration &wanted) const
{
    // Never to another server than the one it was queued for.
    if (m_client) {
        const RemoteClient::Configuration &current = m_client->configuration();
        // The password is not compared, since restore() clears it from the saved server.
        if (current.protocol == wanted.protocol && current.host == wanted.host
            && current.port == wanted.port && current.username == wanted.username
            && current.security == wanted.security)
            return std::nullopt;
    }
    const QString server = wanted.username.isEmpty()
        ? QStringLiteral("%1:%2").arg(wanted.host).arg(wanted.port)
        : QStringLiteral("%1@%2:%3").arg(wanted.username, wanted.host).arg(wanted.port);
    return tr("Connect to %1 to start it").arg(server);
}

std::optional<RemoteClient::Configuration> TransferManager::serverAt(qsizetype index) const
{
    const Entry &entry = m_entries[index];
    // Entries that were restored, or cancelled while waiting, have no client and answer with the
    // saved configuration; one with neither gives nothing.
    if (entry.client)
        return entry.client->configuration();
    return entry.savedServer;
}

void TransferManager::retry(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || !m_entries[index].transfer.canRetry())
        return;
    if (m_entries[index].transfer.waitsForStart) {
        // For a failed or cancelled transfer, start() clears the flag and comes back here.
        start(id);
        return;
    }
    Entry &entry = m_entries[index];
    // The same server as before, on a fresh connection of its own when the old one is gone.
    if (!entry.client && entry.savedServer) {
        // Only an entry without a client has to match the current one. A failed transfer still
        // holds its own and runs on it again, even after setClient() has named another server.
        if (const std::optional<QString> refusal = connectFirst(*entry.savedServer)) {
            changeEntry(index, [&refusal](Transfer &transfer) { transfer.error = refusal; });
            return;
        }
    }
    // Without a current client either, the entry waits with none and holds the queue until
    // setClient() supplies one.
    if (!entry.client)
        entry.client = m_client;
    entry.ticket = m_nextTicket++;
    m_waiting.emplace(entry.ticket, id);
    // Zeroing the bytes also lets updateProgress() recognise the first report of the new attempt,
    // from which its speed is counted.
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
    // This copy keeps the client alive during the removal even if the entry is cleared meanwhile.
    const std::shared_ptr<RemoteClient> client = m_entries[index].client;
    std::optional<QString> failure;
    try {
        co_await client->remove(m_entries[index].transfer.remotePath, false);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // The old index may be wrong after the wait. If the transfer was retried in the meantime, this
    // outcome no longer concerns it.
    const qsizetype now = indexOf(id);
    if (now < 0 || m_entries[now].transfer.status != Transfer::Status::cancelled)
        co_return;
    // After a failed removal the flag stays set, so it can be tried again; after a successful one
    // both flag and error are cleared.
    changeEntry(now, [&failure](Transfer &transfer) {
        transfer.remotePartLeft = failure.has_value();
        transfer.error = failure;
    });
    keepConnectionFor(client);
}

void TransferManager::clearCompleted()
{
    // Failed and cancelled files go too, since removeFinished() asks only that a transfer has
    // ended; files of a folder transfer stay until clearBatches().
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
        // Once the entry is gone no retry can use the part, so it goes as well.
        removePartialFile(entry);
        return true;
    });
    if (removed == 0)
        return;
    // A removal shifts the entries behind it, so all positions are built anew before listeners are
    // told: taking out index 1 of 4 turns 2 into 1 and 3 into 2.
    m_positions.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (!m_positions.contains(m_entries[i].transfer.id))
            m_positions.insert(m_entries[i].transfer.id, i);
    Q_EMIT transfersRemoved();
    Q_EMIT transfersChanged();
}

void TransferManager::processQueue()
{
    // Started in queue order: the first waiting entry that cannot start holds the rest.
    while (m_running < m_transfersAtOnce && !m_waiting.empty()) {
        // A waiting id is still listed: only finished entries are removed, and those have left
        // m_waiting.
        const qsizetype next = indexOf(m_waiting.begin()->second);
        // Entries queued after one still waiting for its server wait too.
        const std::shared_ptr<RemoteClient> server = m_entries[next].client;
        if (!server)
            return;
        // A file another transfer is writing waits for it: two at once would mix their bytes.
        if (m_busyDestinations.contains(destinationOf(m_entries[next])))
            return;
        // Idle connections to other servers are given up as soon as the queue turns to this one.
        closeIdleConnectionsBut(server.get());
        ServerConnections &open = m_connections[server.get()];
        // The record is keyed by the client's address; holding the client keeps that address from
        // being reused while the record exists.
        open.server = server;
        Connection *free = nullptr;
        for (Connection &connection : open.connections)
            if (connection.state == Connection::State::idle && !free)
                free = &connection;
        if (!free && open.connections.isEmpty()) {
            // The first connection logs in as its transfer starts: a failure is the transfer's.
            open.connections.append({server, Connection::State::idle, false});
            free = &open.connections.last();
        }
        if (!free) {
            // All connections are busy or still logging in. The queue goes on when a spare has
            // logged in or a running transfer ends, as both call processQueue() again.
            openSpareConnections(server);
            return;
        }
        // Marked before the start so that the next round cannot hand out the same connection.
        // runNext() runs up to its first wait within this call, taking the entry out of m_waiting
        // and raising m_running, which moves the loop on.
        free->state = Connection::State::busy;
        runNext(m_entries[next].transfer.id, server, free->client, !free->hasLoggedIn);
    }
}

void TransferManager::openSpareConnections(const std::shared_ptr<RemoteClient> &server)
{
    ServerConnections &open = m_connections[server.get()];
    // Only beside a connection that has logged in, so a refusal of one more is told from a
    // server that lets nobody in.
    const auto counts = [&open](auto predicate) {
        return std::count_if(open.connections.begin(), open.connections.end(), predicate);
    };
    if (counts([](const Connection &connection) { return connection.hasLoggedIn; }) == 0)
        return;
    // Example: with 5 at once, 3 allowed, one connection open and 4 transfers waiting, two logins
    // are started. Logins under way are set against the waiting transfers, so a single waiting
    // transfer does not open several.
    const qsizetype most = std::min<qsizetype>(m_transfersAtOnce, open.allowed.value_or(10));
    qsizetype opening = counts([](const Connection &connection) {
        return connection.state == Connection::State::opening;
    });
    while (open.connections.size() < most && opening < qsizetype(m_waiting.size())) {
        const std::shared_ptr<RemoteClient> spare = server->sibling();
        // Listed before the login starts, because logInSpare() looks its connection up here and
        // the loop's size test has to count it.
        open.connections.append({spare, Connection::State::opening, false});
        ++opening;
        logInSpare(server, spare);
    }
}

QCoro::Task<> TransferManager::logInSpare(
    std::shared_ptr<RemoteClient> server, std::shared_ptr<RemoteClient> spare)
{
    QPointer<TransferManager> self(this);
    bool loggedIn = true;
    try {
        co_await spare->connect();
    } catch (...) {
        loggedIn = false;
    }
    if (!self)
        co_return;
    // The server's record or the connection may have gone during the login; then there is nothing
    // left to settle.
    const auto open = m_connections.find(server.get());
    if (open == m_connections.end())
        co_return;
    QList<Connection> &connections = open->second.connections;
    const qsizetype index
        = std::find_if(connections.begin(), connections.end(),
              [&spare](const Connection &connection) { return connection.client == spare; })
        - connections.begin();
    if (index == connections.size())
        co_return;
    const std::optional<int> limitBefore = connectionLimit();
    const auto loggedInCount = [&connections] {
        return int(std::count_if(connections.begin(), connections.end(),
            [](const Connection &connection) { return connection.hasLoggedIn; }));
    };
    std::optional<int> &allowed = open->second.allowed;
    if (loggedIn) {
        connections[index].state = Connection::State::idle;
        connections[index].hasLoggedIn = true;
        // Logins racing a refusal: the server allows at least those it let in.
        if (allowed)
            allowed = std::max(*allowed, loggedInCount());
    } else {
        // The server refused one more connection beside those logged in: it allows those.
        connections.removeAt(index);
        // Example: 3 logged in and no limit recorded gives 3, while a recorded 2 stays 2. The
        // floor of 1 leaves the queue a connection to run on even if none is logged in by now.
        allowed = std::max(1, std::min(allowed.value_or(loggedInCount()), loggedInCount()));
    }
    if (connectionLimit() != limitBefore) {
        Q_EMIT connectionLimitChanged();
        Q_EMIT transfersChanged();
    }
    if (loggedIn) {
        // A spare that finds nothing left to do closes with the other idle connections when this
        // runs out.
        m_idleTimer.start();
        processQueue();
    }
}

// The result points into a list that moves its elements when connections are added or removed, so
// use it at once and search again after any wait.
TransferManager::Connection *TransferManager::findConnection(
    const RemoteClient *server, const RemoteClient *connection)
{
    const auto open = m_connections.find(server);
    if (open == m_connections.end())
        return nullptr;
    for (Connection &candidate : open->second.connections)
        if (candidate.client.get() == connection)
            return &candidate;
    return nullptr;
}

QCoro::Task<> TransferManager::runNext(QUuid id, std::shared_ptr<RemoteClient> server,
    std::shared_ptr<RemoteClient> connection, bool needsLogin)
{
    QPointer<TransferManager> self(this);
    const qsizetype index = indexOf(id);
    const auto cancellation = std::make_shared<TransferCancellation>();
    Entry &entry = m_entries[index];
    m_waiting.erase(entry.ticket);
    ++m_running;
    // Kept in a copy because the same key must be freed after the wait, when the entry may have
    // moved.
    const QString destination = destinationOf(entry);
    m_busyDestinations.insert(destination);
    entry.cancellation = cancellation;
    entry.clock.start();
    entry.bytesAtStart = 0;
    // process() works on a copy, since a reference into the list might not hold while the transfer
    // runs.
    const Transfer transfer = entry.transfer;
    changeEntry(index, [](Transfer &changed) { changed.status = Transfer::Status::transferring; });
    const bool loggedIn = co_await process(transfer, server, connection, cancellation, needsLogin);
    if (!self)
        co_return;
    --m_running;
    m_busyDestinations.remove(destination);
    // loggedIn tells of the login alone: a transfer that failed on a working connection still
    // gives that connection back as idle.
    if (Connection *used = findConnection(server.get(), connection.get())) {
        // A connection that could not log in is let go; the next transfer opens another.
        if (loggedIn) {
            used->state = Connection::State::idle;
            used->hasLoggedIn = true;
        } else {
            connection->disconnect();
            m_connections[server.get()].connections.removeIf(
                [&connection](const Connection &open) { return open.client == connection; });
        }
    }
    m_idleTimer.start();
    processQueue();
}

QCoro::Task<bool> TransferManager::process(Transfer transfer, std::shared_ptr<RemoteClient> server,
    std::shared_ptr<RemoteClient> client, std::shared_ptr<TransferCancellation> cancellation,
    bool needsLogin)
{
    QPointer<TransferManager> self(this);

    // Runs on the I/O thread: it only copies the guard and posts the report.
    auto onProgress = [self, id = transfer.id](qint64 bytes, std::optional<qint64> total) {
        // Posted to the application object rather than to the manager, which may be gone by then;
        // the guard is tested only when the call runs.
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
    options.rateLimiter
        = transfer.direction == Transfer::Direction::download ? m_downloadLimit : m_uploadLimit;
    if (transfer.direction == Transfer::Direction::download) {
        // A continued download goes on in the destination itself, so it gets no part file.
        if (!transfer.continuesDestination)
            options.partialPath = partialPath(transfer);
        options.knownSize = transfer.listedSize;
    }
    // Captures copies, because behind a login it may run later and on another thread.
    const auto start = [transfer, client, onProgress, options] {
        return transfer.direction == Transfer::Direction::download
            ? client->download(
                transfer.remotePath, transfer.localURL.toLocalFile(), onProgress, options)
            : client->upload(
                transfer.localURL.toLocalFile(), transfer.remotePath, onProgress, options);
    };
    // A connection that has not logged in yet does so first; the transfer is queued behind
    // it from the I/O thread, and the login is announced here so that more connections open
    // beside this one.
    const auto loggedIn = std::make_shared<std::atomic<bool>>(!needsLogin);
    const auto onLoggedIn = [self, server, client, loggedIn, start] {
        // Atomic because it may be set on the thread that finished the login, while the coroutine
        // reads it at its end.
        loggedIn->store(true);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, server, client] {
                if (self)
                    self->handleLoggedIn(server, client);
            },
            Qt::QueuedConnection);
        return start();
    };
    // When connect() fails, then() skips onLoggedIn, so the flag stays false and the exception
    // reaches the co_await below. Launch::Sync adds no thread switch between login and transfer,
    // and unwrap() makes the future finish with the transfer instead of with the login.
    QFuture<void> running = needsLogin
        ? client->connect().then(QtFuture::Launch::Sync, onLoggedIn).unwrap()
        : start();
    // Read before the wait, so switching the setting during a transfer affects later ones only.
    const bool keepsTime = m_keepsModificationTimes;
    std::optional<QString> failure;
    try {
        co_await running;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Only the finished file gets the time, never a part.
    TimeKeeping timeNotKept;
    // A time that cannot be kept is no failure: the transfer still completes and carries the
    // reason with it.
    if (!failure && keepsTime) {
        const QString local = transfer.localURL.toLocalFile();
        if (transfer.direction == Transfer::Direction::download)
            timeNotKept = co_await keepDownloadedTime(
                client, transfer.remotePath, local, transfer.listedModified);
        else
            timeNotKept = co_await keepUploadedTime(client, local, transfer.remotePath);
    }
    co_await AfterPostedReports {};
    if (!self)
        co_return false;
    if (const qsizetype index = indexOf(transfer.id); index >= 0)
        finish(index, failure, timeNotKept);
    co_return loggedIn->load();
}

void TransferManager::handleLoggedIn(
    const std::shared_ptr<RemoteClient> &server, const std::shared_ptr<RemoteClient> &client)
{
    if (Connection *connection = findConnection(server.get(), client.get())) {
        connection->hasLoggedIn = true;
        // The first spares for a server can open from here, because openSpareConnections() does
        // nothing until one connection has logged in.
        if (!m_waiting.empty())
            openSpareConnections(server);
    }
}

void TransferManager::finish(qsizetype index, const std::optional<QString> &failure,
    const std::optional<QString> &timeNotKept)
{
    Entry &entry = m_entries[index];
    // Both conditions are needed: a cancel that came after the file was through leaves no failure,
    // and the transfer counts as completed.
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
        // Unlike a cancelled download's, the part of a failed one is left on disk.
        changeEntry(index, [&failure](Transfer &transfer) {
            transfer.status = Transfer::Status::failed;
            transfer.error = failure;
            transfer.bytesPerSecond.reset();
        });
    } else {
        changeEntry(index, [&timeNotKept](Transfer &transfer) {
            transfer.status = Transfer::Status::completed;
            transfer.timeNotKept = timeNotKept;
            transfer.bytesPerSecond.reset();
        });
    }
    if (!upload || !entry.client)
        return;
    const RemoteClient *server = entry.client.get();
    const QString directory = remoteDirectory(entry.transfer.remotePath).toString();
    const std::pair<const RemoteClient *, QString> key {server, directory};
    // Listeners hear once per server and folder, not once per file. Example: of three uploads into
    // /docs, two succeed and the third fails last. The first success notes the folder, and the end
    // of the third, with nothing more pending there, emits the signal. Had all three failed,
    // nothing would be noted or emitted.
    if (!failure && !m_uploadedInto.contains(key))
        m_uploadedInto.append(key);
    // This must follow the status change above, or the entry that just ended would still count as
    // pending.
    if (m_uploadedInto.contains(key) && !uploadsPendingInto(server, directory)) {
        m_uploadedInto.removeAll(key);
        Q_EMIT uploadsFinished(entry.client->configuration(), directory);
    }
}

QString TransferManager::destinationOf(const Entry &entry)
{
    if (entry.transfer.direction == Transfer::Direction::download)
        return QStringLiteral("local:") + entry.transfer.localURL.toLocalFile();
    // The client's address tells servers apart: equal paths on two servers may be written at once,
    // two uploads to one path on the same server may not.
    return QStringLiteral("%1:%2").arg(quintptr(entry.client.get())).arg(entry.transfer.remotePath);
}

bool TransferManager::uploadsPendingInto(const RemoteClient *client, const QString &directory) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        // Waiting uploads count as well as running ones, so the folder is not announced between
        // two files.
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
    // Example: an attempt's first report gives 400 bytes, and 2000 ms later the count is 1400, so
    // the speed is (1400 - 400) * 1000 / 2000 = 500 bytes a second.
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
    closeIdleConnectionsBut(client.get());
    ServerConnections &open = m_connections[client.get()];
    open.server = client;
    // Here the client is both the server's key and the connection. It is added once, as idle and
    // without a login on record, and the timer closes it if no transfer takes it up.
    if (std::none_of(open.connections.begin(), open.connections.end(),
            [&client](const Connection &connection) { return connection.client == client; }))
        open.connections.append({client, Connection::State::idle, false});
    m_idleTimer.start();
}

void TransferManager::closeIdleConnection()
{
    m_idleTimer.stop();
    // No record has a null key, so idle connections to every server are closed.
    closeIdleConnectionsBut(nullptr);
}

void TransferManager::closeIdleConnectionsBut(const RemoteClient *server)
{
    // The loop head has no increment because erase() already returns the record that follows.
    for (auto open = m_connections.begin(); open != m_connections.end();) {
        if (open->first == server) {
            ++open;
            continue;
        }
        open->second.connections.removeIf([](const Connection &connection) {
            // Busy and opening connections stay, since runNext() and logInSpare() look them up
            // again when they end.
            if (connection.state != Connection::State::idle)
                return false;
            connection.client->disconnect();
            return true;
        });
        // What a server allowed is kept while it is the one transfers go to.
        if (open->second.connections.isEmpty() && open->second.server != m_client)
            open = m_connections.erase(open);
        else
            ++open;
    }
}

void TransferManager::removePartialFile(const Entry &entry) const
{
    // An upload has no part on this side. Where a download left none, the removal does nothing.
    if (entry.transfer.direction == Transfer::Direction::download)
        QFile::remove(partialPath(entry.transfer));
}

qsizetype TransferManager::indexOf(const QUuid &id) const
{
    // -1 stands for an id that is not listed. An index holds only until entries are next removed.
    return m_positions.value(id, -1);
}

// Changes to a listed transfer go through here so that the list model and other listeners hear of
// them. Directly connected listeners run before this returns, so the transfer must be consistent
// as soon as the change has been applied.
template<typename Change> void TransferManager::changeEntry(qsizetype index, Change change)
{
    change(m_entries[index].transfer);
    Q_EMIT transferChanged(int(index));
    Q_EMIT transfersChanged();
}

} // namespace Orvanta
