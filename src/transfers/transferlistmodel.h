#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include "common/keyeddiff.h"
#include "transfers/transfer.h"

namespace Orvanta {

class TransferManager;

/// @brief The transfer queue as a list model, one row per transfer, rows keyed by the
/// transfer's id. A progress report changes one row; clearing removes only the rows that
/// went. Roles: Qt::DisplayRole (displayName), TransferRole (the Transfer), IdRole,
/// DirectionRole and StatusRole (raw values), ProgressRole (double, invalid when
/// unknown), FormattedProgressRole, ErrorRole (invalid when absent), StatusTextRole (the
/// row's state in words), CanRetryRole, CanCancelRole, CanStartRole, RemotePartLeftRole,
/// BatchIdRole (null outside a folder transfer), PlaceTextRole (the site and the local folder),
/// LocalPathRole, Qt::ToolTipRole (both ends in full), and Qt::AccessibleTextRole /
/// Qt::AccessibleDescriptionRole (what the row shows, for screen readers).
class TransferListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        TransferRole = Qt::UserRole + 1,
        IdRole,
        DirectionRole,
        StatusRole,
        ProgressRole,
        FormattedProgressRole,
        ErrorRole,
        StatusTextRole,
        CanRetryRole,
        CanCancelRole,
        CanStartRole,
        RemotePartLeftRole,
        BatchIdRole,
        PlaceTextRole,
        LocalPathRole,
    };
    Q_ENUM(Role)

    explicit TransferListModel(TransferManager *manager, QObject *parent = nullptr);
    ~TransferListModel() override;
    Q_DISABLE_COPY_MOVE(TransferListModel)

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend struct ListModelDiffSink<TransferListModel>;

    void handleTransferAdded(int index);
    void handleTransferChanged(int index);
    void handleTransfersRemoved();

    QPointer<TransferManager> m_manager;
    QList<Transfer> m_rows;
};

} // namespace Orvanta
