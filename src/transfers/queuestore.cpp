#include "transfers/queuestore.h"

#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "transfers/queuefile.h"
#include "transfers/transfermanager.h"

namespace Orvanta {

namespace {

QString defaultLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Orvanta/queue.json");
}

bool isKept(const Transfer &transfer)
{
    return transfer.status != Transfer::Status::completed;
}

} // namespace

QueueStore::QueueStore(TransferManager &transferManager, QString location, QObject *parent)
    : QObject(parent)
    , m_transferManager(transferManager)
    , m_location(location.isEmpty() ? defaultLocation() : std::move(location))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(0);
    connect(&m_saveTimer, &QTimer::timeout, this, &QueueStore::save);
    m_transferManager.setKeepsPartsOnExit(true);
    load();
    connect(&m_transferManager, &TransferManager::transferAdded, this, &QueueStore::scheduleSave);
    connect(
        &m_transferManager, &TransferManager::transfersRemoved, this, &QueueStore::scheduleSave);
    connect(&m_transferManager, &TransferManager::transferChanged, this,
        &QueueStore::handleTransferChanged);
}

QueueStore::~QueueStore()
{
    if (m_saveTimer.isActive())
        save();
}

QueueStore::KeptState QueueStore::keptState(const Transfer &transfer)
{
    // Running and waiting are one state in the file.
    const Transfer::Status status = transfer.status == Transfer::Status::transferring
        ? Transfer::Status::queued
        : transfer.status;
    return {status, transfer.waitsForStart, transfer.error, transfer.remotePartLeft};
}

void QueueStore::load()
{
    QFile file(m_location);
    if (!file.exists())
        return;
    std::optional<QList<SavedTransfer>> saved;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            saved = decodeQueueFile(bytes);
        file.close();
    }
    if (!saved) {
        // Kept for whoever wants to look at it; QFile::rename never replaces a file set aside
        // before. The queue starts empty and its next change writes a new file.
        QFile::rename(m_location,
            m_location + QStringLiteral(".unreadable-")
                + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
        return;
    }
    for (const SavedTransfer &transfer : std::as_const(*saved))
        m_transferManager.restore(transfer.transfer, transfer.server);
    for (qsizetype i = 0; i < m_transferManager.count(); ++i)
        m_kept.insert(
            m_transferManager.transferAt(i).id, keptState(m_transferManager.transferAt(i)));
}

void QueueStore::handleTransferChanged(int index)
{
    // Progress alone changes nothing the file holds, and comes thousands of times a second.
    const Transfer &transfer = m_transferManager.transferAt(index);
    const auto kept = m_kept.constFind(transfer.id);
    if (kept != m_kept.cend() && *kept == keptState(transfer))
        return;
    scheduleSave();
}

void QueueStore::scheduleSave()
{
    m_saveTimer.start();
}

void QueueStore::save()
{
    m_saveTimer.stop();
    QList<SavedTransfer> transfers;
    m_kept.clear();
    for (qsizetype i = 0; i < m_transferManager.count(); ++i) {
        const Transfer &transfer = m_transferManager.transferAt(i);
        m_kept.insert(transfer.id, keptState(transfer));
        const std::optional<ConnectionConfiguration> server = m_transferManager.serverAt(i);
        if (isKept(transfer) && server)
            transfers.append({transfer, *server});
    }
    QDir().mkpath(QFileInfo(m_location).path());
    // As the site file: the bytes are checked on the disk before the rename, so a full disk
    // never replaces the old file with a short one.
    QSaveFile file(m_location);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray bytes = encodeQueueFile(transfers);
    if (file.write(bytes) != bytes.size() || ::fsync(file.handle()) != 0)
        return;
    file.commit();
}

} // namespace Orvanta
