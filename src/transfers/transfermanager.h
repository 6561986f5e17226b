#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QUuid>

#include <QCoroTask>

#include "transfers/transfer.h"

namespace Orvanta {

class FTPClient;

/// @brief The observable transfer queue: runs one transfer at a time in enqueue order and
/// keeps finished and failed entries until they are cleared. Each transfer runs on the
/// client that was current when it was enqueued (or, enqueued with no client, on the next
/// one given), so switching servers never sends a queued file to the wrong server.
/// Lives on the main thread; progress reports from the I/O thread are posted to it.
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
    ~TransferManager() override;
    Q_DISABLE_COPY_MOVE(TransferManager)

    /// Every transfer in enqueue order, finished ones included.
    QList<Transfer> transfers() const;
    qsizetype count() const { return m_entries.size(); }
    const Transfer &transferAt(qsizetype index) const { return m_entries[index].transfer; }

    /// The client later transfers run on; transfers waiting for a client are given it.
    void setClient(std::shared_ptr<FTPClient> client);
    void enqueue(const Transfer &transfer);
    /// Marks the entry with the transfer's id failed with "Cancelled"; a running
    /// operation is not interrupted.
    void cancel(const Transfer &transfer);
    /// Removes every completed and failed entry in one change.
    void clearCompleted();

Q_SIGNALS:
    void transfersChanged();
    /// The entry at @p index was appended.
    void transferAdded(int index);
    /// A field of the entry at @p index changed.
    void transferChanged(int index);
    /// Some entries were removed; the rest kept their order.
    void transfersRemoved();

private:
    void processQueue();
    QCoro::Task<> runNext(Transfer transfer, std::shared_ptr<FTPClient> client);
    QCoro::Task<> process(Transfer transfer, std::shared_ptr<FTPClient> client);
    void updateProgress(const QUuid &id, qint64 bytes, std::optional<qint64> total);
    qsizetype indexOf(const QUuid &id) const;
    template<typename Change> void changeEntry(qsizetype index, Change change);

    struct Entry
    {
        Transfer transfer;
        /// The client the transfer runs on; empty while it waits for one and once it has
        /// finished.
        std::shared_ptr<FTPClient> client;
    };

    QList<Entry> m_entries;
    std::shared_ptr<FTPClient> m_client;
    bool m_isProcessing = false;
};

} // namespace Orvanta
