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

void TransferManager::setClient(std::shared_ptr<FTPClient> client)
{
    m_client = std::move(client);
    if (!m_client)
        return;
    for (qsizetype i = 0; i < m_transfers.size(); ++i)
        if (!m_clients[i] && m_transfers[i].status == Transfer::Status::queued)
            m_clients[i] = m_client;
    processQueue();
}

void TransferManager::enqueue(const Transfer &transfer)
{
    m_transfers.append(transfer);
    m_clients.append(transfer.status == Transfer::Status::queued ? m_client : nullptr);
    Q_EMIT transferAdded(int(m_transfers.size() - 1));
    Q_EMIT transfersChanged();
    processQueue();
}

void TransferManager::cancel(const Transfer &transfer)
{
    const qsizetype index = indexOf(transfer.id);
    if (index < 0)
        return;
    // A running operation keeps its own hold on its client.
    m_clients[index].reset();
    changeEntry(index, [](Transfer &entry) { entry.status = Transfer::Status::failed; });
    changeEntry(index, [](Transfer &entry) { entry.error = tr("Cancelled"); });
    processQueue();
}

void TransferManager::clearCompleted()
{
    QList<Transfer> remaining;
    QList<std::shared_ptr<FTPClient>> remainingClients;
    for (qsizetype i = 0; i < m_transfers.size(); ++i) {
        const Transfer::Status status = m_transfers[i].status;
        if (status == Transfer::Status::completed || status == Transfer::Status::failed)
            continue;
        remaining.append(m_transfers[i]);
        remainingClients.append(m_clients[i]);
    }
    if (remaining.size() == m_transfers.size())
        return;
    m_transfers = std::move(remaining);
    m_clients = std::move(remainingClients);
    Q_EMIT transfersRemoved();
    Q_EMIT transfersChanged();
}

void TransferManager::processQueue()
{
    if (m_isProcessing)
        return;
    qsizetype next = 0;
    while (next < m_transfers.size() && m_transfers[next].status != Transfer::Status::queued)
        ++next;
    // Entries after one still waiting for its client were enqueued later and wait too.
    if (next == m_transfers.size() || !m_clients[next])
        return;
    m_isProcessing = true;
    runNext(m_transfers[next], m_clients[next]);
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
    m_clients[index].reset();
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
    for (qsizetype i = 0; i < m_transfers.size(); ++i)
        if (m_transfers[i].id == id)
            return i;
    return -1;
}

template<typename Change> void TransferManager::changeEntry(qsizetype index, Change change)
{
    change(m_transfers[index]);
    Q_EMIT transferChanged(int(index));
    Q_EMIT transfersChanged();
}

} // namespace Orvanta
