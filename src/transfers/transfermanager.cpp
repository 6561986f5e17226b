#include "transfers/transfermanager.h"

#include <exception>
#include <utility>

#include <QCoreApplication>
#include <QPointer>

#include <QCoroFuture>

#include "ftp/failuretext.h"
#include "ftp/ftpclient.h"

namespace Orvanta {

TransferManager::TransferManager(QObject *parent)
    : QObject(parent)
{ }

TransferManager::~TransferManager() = default;

QList<Transfer> TransferManager::transfers() const
{
    QList<Transfer> transfers;
    transfers.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        transfers.append(entry.transfer);
    return transfers;
}

void TransferManager::setClient(std::shared_ptr<FTPClient> client)
{
    m_client = std::move(client);
    if (!m_client)
        return;
    for (Entry &entry : m_entries)
        if (!entry.client && entry.transfer.status == Transfer::Status::queued)
            entry.client = m_client;
    processQueue();
}

void TransferManager::enqueue(const Transfer &transfer)
{
    m_entries.append({transfer, transfer.status == Transfer::Status::queued ? m_client : nullptr});
    Q_EMIT transferAdded(int(m_entries.size() - 1));
    Q_EMIT transfersChanged();
    processQueue();
}

void TransferManager::cancel(const Transfer &transfer)
{
    const qsizetype index = indexOf(transfer.id);
    if (index < 0)
        return;
    // A running operation keeps its own hold on its client.
    m_entries[index].client.reset();
    changeEntry(index, [](Transfer &entry) { entry.status = Transfer::Status::failed; });
    changeEntry(index, [](Transfer &entry) { entry.error = tr("Cancelled"); });
    processQueue();
}

void TransferManager::clearCompleted()
{
    const qsizetype removed = m_entries.removeIf([](const Entry &entry) {
        const Transfer::Status status = entry.transfer.status;
        return status == Transfer::Status::completed || status == Transfer::Status::failed;
    });
    if (removed == 0)
        return;
    Q_EMIT transfersRemoved();
    Q_EMIT transfersChanged();
}

void TransferManager::processQueue()
{
    if (m_isProcessing)
        return;
    qsizetype next = 0;
    while (next < m_entries.size() && m_entries[next].transfer.status != Transfer::Status::queued)
        ++next;
    // Entries after one still waiting for its client were enqueued later and wait too.
    if (next == m_entries.size() || !m_entries[next].client)
        return;
    m_isProcessing = true;
    runNext(m_entries[next].transfer, m_entries[next].client);
}

QCoro::Task<> TransferManager::runNext(Transfer transfer, std::shared_ptr<FTPClient> client)
{
    QPointer<TransferManager> self(this);
    co_await process(std::move(transfer), std::move(client));
    if (!self)
        co_return;
    m_isProcessing = false;
    processQueue();
}

QCoro::Task<> TransferManager::process(Transfer transfer, std::shared_ptr<FTPClient> client)
{
    QPointer<TransferManager> self(this);
    if (const qsizetype index = indexOf(transfer.id); index >= 0)
        changeEntry(index, [](Transfer &entry) { entry.status = Transfer::Status::transferring; });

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

    std::optional<QString> failure;
    try {
        if (transfer.direction == Transfer::Direction::download)
            co_await client->download(
                transfer.remotePath, transfer.localURL.toLocalFile(), onProgress);
        else
            co_await client->upload(
                transfer.localURL.toLocalFile(), transfer.remotePath, onProgress);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;

    const qsizetype index = indexOf(transfer.id);
    if (index < 0)
        co_return;
    m_entries[index].client.reset();
    if (!failure) {
        changeEntry(index, [](Transfer &entry) { entry.status = Transfer::Status::completed; });
        co_return;
    }
    changeEntry(index, [](Transfer &entry) { entry.status = Transfer::Status::failed; });
    changeEntry(index, [&failure](Transfer &entry) { entry.error = failure; });
}

void TransferManager::updateProgress(const QUuid &id, qint64 bytes, std::optional<qint64> total)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    changeEntry(index, [bytes](Transfer &entry) { entry.bytesTransferred = bytes; });
    changeEntry(index, [total](Transfer &entry) { entry.totalBytes = total; });
}

qsizetype TransferManager::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].transfer.id == id)
            return i;
    return -1;
}

template<typename Change> void TransferManager::changeEntry(qsizetype index, Change change)
{
    change(m_entries[index].transfer);
    Q_EMIT transferChanged(int(index));
    Q_EMIT transfersChanged();
}

} // namespace Orvanta
