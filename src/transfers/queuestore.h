#pragma once

#include <tuple>

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include "transfers/transfer.h"

namespace Orvanta {

class TransferManager;

/// @brief Keeps the waiting, failed and cancelled transfers of a TransferManager in the queue
/// file (Orvanta/queue.json in the user's data folder) and brings them back when made, as
/// transfers that wait for their Start; the parts of their downloads are kept for them. The
/// file is written atomically whenever the set of transfers or one's state changes (changes
/// of one turn of the event loop together), never for progress alone. A file that cannot be
/// read is set aside beside it (queue.json.unreadable-TIME) and the queue starts empty.
class QueueStore final : public QObject
{
    Q_OBJECT

public:
    /// @p location: the queue file; empty for the one in the user's data folder.
    explicit QueueStore(
        TransferManager &transferManager, QString location = {}, QObject *parent = nullptr);
    /// Writes a change still pending.
    ~QueueStore() override;
    Q_DISABLE_COPY_MOVE(QueueStore)

    const QString &location() const { return m_location; }

private:
    void load();
    void handleTransferChanged(int index);
    void scheduleSave();
    void save();

    /// What of a transfer the file holds besides its identity; a change of it is written.
    using KeptState = std::tuple<Transfer::Status, bool, std::optional<QString>, bool>;
    static KeptState keptState(const Transfer &transfer);

    TransferManager &m_transferManager;
    QString m_location;
    QHash<QUuid, KeptState> m_kept;
    QTimer m_saveTimer;
};

} // namespace Orvanta
