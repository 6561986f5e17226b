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

class TransferCancellation;

/// @brief The observable transfer queue: runs one transfer at a time in queue order and
/// keeps finished entries until they are cleared. Transfers run on a connection of their
/// own to the server that was current when they were queued (a sibling of the session's
/// client, opened when needed and closed after an idle time), so browsing never waits
/// behind a transfer and switching servers never sends a queued file to the wrong server.
/// A running transfer can be cancelled; a failed or cancelled one retried under its id,
/// a download continuing from the part it kept (in a hidden file beside the destination,
/// which lives as long as the row). Lives on the main thread; progress reports from the
/// I/O thread are posted to it.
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
    /// while anything waits or runs); empty without transfers.
    QString summaryText() const;

    /// The server later transfers run on (a connection of their own to the client's
    /// server); transfers waiting for a server are given it.
    void setClient(const std::shared_ptr<RemoteClient> &client);
    /// The transfer connection later transfers run on, or nothing before the first
    /// connection.
    const std::shared_ptr<RemoteClient> &client() const { return m_client; }
    void enqueue(const Transfer &transfer);
    /// Opens the transfer connection now, when none is open, so that its login overlaps
    /// what the caller does before queueing (a folder's walk); it is closed after the idle
    /// time when nothing comes. A failure here is met again by the first transfer.
    void openConnectionAhead();
    /// Closes the transfer connection when nothing runs on it, such as one opened ahead
    /// for transfers that never came.
    void closeIdleConnection();
    /// Stops the transfer with the id: a waiting one never runs, a running one is cut
    /// within a second. A cancelled download leaves its destination as it was.
    void cancel(const QUuid &id);
    void cancel(const Transfer &transfer) { cancel(transfer.id); }
    /// Puts a failed or cancelled transfer back in the queue, same id and same server.
    void retry(const QUuid &id);
    /// Deletes the part a cancelled upload left on the server.
    QCoro::Task<> removeRemotePart(QUuid id);
    /// Removes every finished entry (completed, failed, cancelled) queued on its own, in one
    /// change; the files of folder transfers stay as long as their batch.
    void clearCompleted();
    /// Removes the finished files of the batches @p batchIds in one change. A file of theirs
    /// still running (its cancel on the way) stays in the queue as a file of its own.
    void clearBatches(const QSet<QUuid> &batchIds);
    /// How long a transfer connection stays open with nothing to do.
    void setIdleTimeout(std::chrono::milliseconds timeout);

    /// The hidden file beside a download's destination where its bytes wait.
    static QString partialPath(const Transfer &transfer);

Q_SIGNALS:
    void transfersChanged();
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
        /// The transfer connection it runs on; empty while it waits for a server.
        std::shared_ptr<RemoteClient> client;
        /// Order in the queue: a retried entry goes to the back without moving its row.
        quint64 ticket = 0;
        std::shared_ptr<TransferCancellation> cancellation;
        QElapsedTimer clock;
        qint64 bytesAtStart = 0;
        /// An upload's local size, known before the server reports it.
        std::optional<qint64> expectedBytes;
    };

    void processQueue();
    QCoro::Task<> runNext(QUuid id, std::shared_ptr<RemoteClient> client);
    QCoro::Task<> process(Transfer transfer, std::shared_ptr<RemoteClient> client,
        std::shared_ptr<TransferCancellation> cancellation);
    void finish(qsizetype index, const std::optional<QString> &failure);
    void updateProgress(const QUuid &id, qint64 bytes, std::optional<qint64> total);
    qsizetype indexOf(const QUuid &id) const;
    template<typename Change> void changeEntry(qsizetype index, Change change);
    void removePartialFile(const Entry &entry) const;
    /// Removes the finished entries @p leaves picks, in one change.
    template<typename Predicate> void removeFinished(Predicate leaves);
    void keepConnectionFor(const std::shared_ptr<RemoteClient> &client);
    bool uploadsPendingInto(const RemoteClient *client, const QString &directory) const;

    QList<Entry> m_entries;
    /// Where each entry is in m_entries (the first with its id), so that a report finds its
    /// entry without a search through a long queue.
    QHash<QUuid, qsizetype> m_positions;
    /// The tickets of the queued entries: the first runs next.
    std::map<quint64, QUuid> m_waiting;
    std::shared_ptr<RemoteClient> m_client;
    quint64 m_nextTicket = 0;
    bool m_isProcessing = false;
    /// The transfer connection that ran last, closed when the timer fires.
    std::shared_ptr<RemoteClient> m_idleClient;
    QTimer m_idleTimer;
    /// Folders (per transfer connection) that had an upload complete since they were last
    /// announced.
    QList<std::pair<const RemoteClient *, QString>> m_uploadedInto;
};

} // namespace Orvanta
