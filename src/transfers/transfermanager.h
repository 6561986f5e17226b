#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <QCoroTask>

#include "remote/remoteclient.h"
#include "transfers/transfer.h"

namespace Orvanta {

class RateLimiter;
class TransferCancellation;

/// @brief The observable transfer queue: runs up to transfersAtOnce() transfers at the same
/// time, started in queue order, and keeps finished entries until they are cleared.
/// Transfers run on connections of their own to the server that was current when they were
/// queued (siblings of the session's client, one for each transfer running, opened when
/// needed and closed after an idle time), so browsing never waits behind a transfer and
/// switching servers never sends a queued file to the wrong server. More connections are
/// opened beside one that has logged in, and a transfer starts only on a connection that
/// has, or on the first one: a server that refuses one more connection fails nothing, and
/// the queue goes on with the connections that server allowed (connectionLimit()).
/// A running transfer can be cancelled; a failed or cancelled one retried under its id,
/// a download continuing from the part it kept (in a hidden file beside the destination,
/// which lives as long as the row). All running downloads share one speed limit and all
/// uploads another. Lives on the main thread; progress reports from the I/O threads are
/// posted to it.
///
/// Besides transfersChanged, which accompanies every change (twice for every progress
/// report, so thousands of times a second on a fast link), it announces each change
/// precisely (transferAdded, transferChanged, transfersRemoved) for list adapters.
class TransferManager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Orvanta::Transfer> transfers READ transfers NOTIFY transfersChanged)

public:
    explicit TransferManager(QObject *parent = nullptr);
    /// Stops the running transfer and removes the parts kept for retries.
    ~TransferManager() override;
    Q_DISABLE_COPY_MOVE(TransferManager)

    /// Every transfer in queue order, finished ones included.
    QList<Transfer> transfers() const;
    qsizetype count() const { return m_entries.size(); }
    const Transfer &transferAt(qsizetype index) const { return m_entries[index].transfer; }
    /// Transfers waiting or running.
    qsizetype activeCount() const;
    /// Bytes still to move for the waiting and running transfers whose size is known.
    qint64 bytesLeft() const;
    /// The queue summed up: "2 of 5 · 1.2 GB left" (completed of all, then what is left
    /// while anything waits or runs), and the connection limit when the server set one:
    /// "2 of 5 · 3 connections: the server allows no more"; empty without transfers.
    QString summaryText() const;

    /// How many transfers run at the same time, 1 to 10 (4 unless set); a change holds at
    /// once for the transfers that wait (running ones are not stopped).
    void setTransfersAtOnce(int count);
    int transfersAtOnce() const { return m_transfersAtOnce; }
    /// Bytes a second that all running downloads and all running uploads may move together;
    /// 0 is no limit. Holds at once, also for the transfers running.
    void setSpeedLimits(qint64 downloadBytesPerSecond, qint64 uploadBytesPerSecond);
    /// Whether a finished transfer gives its destination the source's modification time
    /// (on unless set): a download the server's time (the listed one where the listing gave
    /// it exactly, else asked once), an upload the local file's. A time that cannot be kept
    /// never fails the transfer; its row says so. Holds for transfers that finish from now on.
    void setKeepsModificationTimes(bool keeps) { m_keepsModificationTimes = keeps; }
    bool keepsModificationTimes() const { return m_keepsModificationTimes; }
    /// The connections the current server allows, once it refused one more than that and
    /// the number is below transfersAtOnce(); nothing otherwise.
    std::optional<int> connectionLimit() const;

    /// The server later transfers run on (a connection of their own to the client's
    /// server); transfers waiting for a server are given it.
    void setClient(const std::shared_ptr<RemoteClient> &client);
    /// The transfer connection later transfers run on, or nothing before the first
    /// connection.
    const std::shared_ptr<RemoteClient> &client() const { return m_client; }
    void enqueue(const Transfer &transfer);
    /// Queues the transfer on @p server's connections rather than the current server's
    /// (a file edited from a server that is no longer shown still goes back to it).
    void enqueue(const Transfer &transfer, const std::shared_ptr<RemoteClient> &server);
    /// Opens a transfer connection now, when none is open, so that its login overlaps
    /// what the caller does before queueing (a folder's walk); it is closed after the idle
    /// time when nothing comes. A failure here is met again by the first transfer.
    void openConnectionAhead();
    /// Closes the transfer connections nothing runs on, such as one opened ahead for
    /// transfers that never came.
    void closeIdleConnection();
    /// Stops the transfer with the id: a waiting one never runs, a running one is cut
    /// within a second. A cancelled download leaves its destination as it was.
    void cancel(const QUuid &id);
    void cancel(const Transfer &transfer) { cancel(transfer.id); }
    /// Puts a failed or cancelled transfer back in the queue, same id and same server.
    void retry(const QUuid &id);
    /// Adds a transfer brought back from an earlier run, to @p server: it waits for start(),
    /// with the state it had (one that was running waits).
    void restore(Transfer transfer, const RemoteClient::Configuration &server);
    /// Sets a brought-back transfer going on the current connection, when that goes to the
    /// server it was queued for; otherwise it keeps waiting and says which server it wants.
    void start(const QUuid &id);
    /// start() for every transfer waiting for it.
    void startAll();
    /// Whether any transfer waits for start().
    bool hasTransfersToStart() const;
    /// The server the entry at @p index goes to; nothing for one queued before any
    /// connection.
    std::optional<RemoteClient::Configuration> serverAt(qsizetype index) const;
    /// Whether the parts of unfinished downloads stay when the manager goes, for a later
    /// run to continue them; they are removed otherwise.
    void setKeepsPartsOnExit(bool keeps) { m_keepsPartsOnExit = keeps; }
    /// Deletes the part a cancelled upload left on the server.
    QCoro::Task<> removeRemotePart(QUuid id);
    /// Removes every finished entry (completed, failed, cancelled) queued on its own, in one
    /// change; the files of folder transfers stay as long as their batch.
    void clearCompleted();
    /// Removes the finished files of the batches @p batchIds in one change. A file of theirs
    /// still running (its cancel on the way) stays in the queue as a file of its own.
    void clearBatches(const QSet<QUuid> &batchIds);
    /// How long transfer connections stay open with nothing to do.
    void setIdleTimeout(std::chrono::milliseconds timeout);

    /// The hidden file beside a download's destination where its bytes wait.
    static QString partialPath(const Transfer &transfer);

Q_SIGNALS:
    void transfersChanged();
    void connectionLimitChanged();
    /// The entry at @p index was appended.
    void transferAdded(int index);
    /// A field of the entry at @p index changed.
    void transferChanged(int index);
    /// Some entries were removed; the rest kept their order.
    void transfersRemoved();
    /// Uploads into @p directory of @p server have completed and no more into it wait or
    /// run: once per batch.
    void uploadsFinished(
        const Orvanta::RemoteClient::Configuration &server, const QString &directory);

private:
    struct Entry
    {
        Transfer transfer;
        /// The server it runs on (the first of the transfer connections to it); empty while
        /// it waits for a server.
        std::shared_ptr<RemoteClient> client;
        /// Order in the queue: a retried entry goes to the back without moving its row.
        quint64 ticket = 0;
        std::shared_ptr<TransferCancellation> cancellation;
        QElapsedTimer clock;
        qint64 bytesAtStart = 0;
        /// An upload's local size, known before the server reports it.
        std::optional<qint64> expectedBytes;
        /// The server of a transfer brought back from an earlier run, until it starts.
        std::optional<RemoteClient::Configuration> savedServer;
    };

    struct Connection
    {
        /// Opening: logging in beside others, with no transfer yet.
        enum class State { opening, idle, busy };
        std::shared_ptr<RemoteClient> client;
        State state = State::idle;
        bool hasLoggedIn = false;
    };

    /// The transfer connections to one server, keyed by the entries' client.
    struct ServerConnections
    {
        /// Held so that no other client takes its address as the key.
        std::shared_ptr<RemoteClient> server;
        QList<Connection> connections;
        /// How many the server allows, once it refused one more.
        std::optional<int> allowed;
    };

    void processQueue();
    /// Opens more connections to @p server, beside one logged in, for the transfers waiting,
    /// up to transfersAtOnce() and what the server allows.
    void openSpareConnections(const std::shared_ptr<RemoteClient> &server);
    /// Logs a spare connection in; one the server refuses tells how many it allows.
    QCoro::Task<> logInSpare(
        std::shared_ptr<RemoteClient> server, std::shared_ptr<RemoteClient> spare);
    Connection *findConnection(const RemoteClient *server, const RemoteClient *connection);
    QCoro::Task<> runNext(QUuid id, std::shared_ptr<RemoteClient> server,
        std::shared_ptr<RemoteClient> connection, bool needsLogin);
    /// Runs the transfer, logging in first when @p needsLogin; true when the connection is
    /// logged in afterwards.
    QCoro::Task<bool> process(Transfer transfer, std::shared_ptr<RemoteClient> server,
        std::shared_ptr<RemoteClient> client, std::shared_ptr<TransferCancellation> cancellation,
        bool needsLogin);
    void handleLoggedIn(
        const std::shared_ptr<RemoteClient> &server, const std::shared_ptr<RemoteClient> &client);
    void finish(qsizetype index, const std::optional<QString> &failure,
        const std::optional<QString> &timeNotKept = std::nullopt);
    void updateProgress(const QUuid &id, qint64 bytes, std::optional<qint64> total);
    qsizetype indexOf(const QUuid &id) const;
    template<typename Change> void changeEntry(qsizetype index, Change change);
    void removePartialFile(const Entry &entry) const;
    /// Removes the finished entries @p leaves picks, in one change.
    template<typename Predicate> void removeFinished(Predicate leaves);
    /// Counts @p client as an idle connection to its own server, closed after the idle time.
    void keepConnectionFor(const std::shared_ptr<RemoteClient> &client);
    /// Closes the idle connections of every server but @p server.
    void closeIdleConnectionsBut(const RemoteClient *server);
    /// Why a transfer for @p wanted cannot start on the current connection; nothing when it
    /// can.
    std::optional<QString> connectFirst(const RemoteClient::Configuration &wanted) const;
    bool uploadsPendingInto(const RemoteClient *client, const QString &directory) const;
    /// The file a transfer writes: the local file of a download, the server's file of an
    /// upload.
    static QString destinationOf(const Entry &entry);

    QList<Entry> m_entries;
    /// Where each entry is in m_entries (the first with its id), so that a report finds its
    /// entry without a search through a long queue.
    QHash<QUuid, qsizetype> m_positions;
    /// The tickets of the queued entries: the first runs next.
    std::map<quint64, QUuid> m_waiting;
    /// The destinations of the running transfers (destinationOf).
    QSet<QString> m_busyDestinations;
    std::shared_ptr<RemoteClient> m_client;
    quint64 m_nextTicket = 0;
    int m_transfersAtOnce = 4;
    bool m_keepsPartsOnExit = false;
    bool m_keepsModificationTimes = true;
    int m_running = 0;
    std::map<const RemoteClient *, ServerConnections> m_connections;
    QTimer m_idleTimer;
    std::shared_ptr<RateLimiter> m_downloadLimit;
    std::shared_ptr<RateLimiter> m_uploadLimit;
    /// Folders (per transfer connection) that had an upload complete since they were last
    /// announced.
    QList<std::pair<const RemoteClient *, QString>> m_uploadedInto;
};

} // namespace Orvanta
