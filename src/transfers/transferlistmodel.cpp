/*
 * Mirrors the manager's transfers into rows that a Qt view can show. The model keeps its own copy
 * of the list, filled at construction and then kept up through three manager signals: an added
 * transfer inserts a row, a changed one replaces its row, and a removal is worked out by comparing
 * ids. Views read the copy, so its length may change only between the begin and end calls that
 * announce it.
 */
#include "transfers/transferlistmodel.h"

#include "transfers/transfermanager.h"

namespace Orvanta {

TransferListModel::TransferListModel(TransferManager *manager, QObject *parent)
    : QAbstractListModel(parent)
    , m_manager(manager)
    , m_rows(manager->transfers())
{
    connect(
        manager, &TransferManager::transferAdded, this, &TransferListModel::handleTransferAdded);
    connect(manager, &TransferManager::transferChanged, this,
        &TransferListModel::handleTransferChanged);
    connect(manager, &TransferManager::transfersRemoved, this,
        &TransferListModel::handleTransfersRemoved);
}

TransferListModel::~TransferListModel() = default;

int TransferListModel::rowCount(const QModelIndex &parent) const
{
    // Rows exist under the invalid root index only; otherwise a tree view would find the whole
    // list again below each row.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TransferListModel::data(const QModelIndex &index, int role) const
{
    // An index that is out of range, has a parent or belongs to another model gives an invalid
    // value before m_rows is touched.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Transfer &transfer = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return transfer.displayName();
    case TransferRole:
        return QVariant::fromValue(transfer);
    case IdRole:
        return transfer.id;
    case DirectionRole:
        return rawValue(transfer.direction);
    case StatusRole:
        return rawValue(transfer.status);
    case ProgressRole:
        // An invalid value tells a delegate that the progress is unknown, which 0.0 would not.
        return transfer.progress() ? QVariant(*transfer.progress()) : QVariant();
    case FormattedProgressRole:
        return transfer.formattedProgress();
    case ErrorRole:
        return transfer.error ? QVariant(*transfer.error) : QVariant();
    case StatusTextRole:
        return transfer.statusText();
    case CanRetryRole:
        return transfer.canRetry();
    case CanCancelRole:
        return transfer.canCancel();
    case CanStartRole:
        return transfer.canStart();
    case RemotePartLeftRole:
        return transfer.remotePartLeft;
    case BatchIdRole:
        return transfer.batchId;
    case PlaceTextRole:
        return transfer.placeText();
    case LocalPathRole:
        return transfer.localURL.toLocalFile();
    case Qt::ToolTipRole:
        return transfer.toolTip();
    case Qt::AccessibleTextRole:
        return transfer.accessibleText();
    case Qt::AccessibleDescriptionRole:
        return transfer.accessibleDescription();
    default:
        return {};
    }
}

QHash<int, QByteArray> TransferListModel::roleNames() const
{
    // Starting from the base names keeps Qt's own, such as display and toolTip, usable by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TransferRole, "transfer");
    names.insert(IdRole, "id");
    names.insert(DirectionRole, "direction");
    names.insert(StatusRole, "status");
    names.insert(ProgressRole, "progress");
    names.insert(FormattedProgressRole, "formattedProgress");
    names.insert(ErrorRole, "error");
    names.insert(StatusTextRole, "statusText");
    names.insert(CanRetryRole, "canRetry");
    names.insert(CanCancelRole, "canCancel");
    names.insert(CanStartRole, "canStart");
    names.insert(RemotePartLeftRole, "remotePartLeft");
    names.insert(BatchIdRole, "batchId");
    names.insert(PlaceTextRole, "placeText");
    names.insert(LocalPathRole, "localPath");
    return names;
}

// Both lists hold the same order, so the manager's index is also the row here.
void TransferListModel::handleTransferAdded(int index)
{
    beginInsertRows(QModelIndex(), index, index);
    m_rows.insert(index, m_manager->transferAt(index));
    endInsertRows();
}

void TransferListModel::handleTransferChanged(int index)
{
    m_rows[index] = m_manager->transferAt(index);
    const QModelIndex changed = this->index(index);
    // No roles are named, so views treat all of them as changed: a new status alters several texts
    // and the can... roles together.
    Q_EMIT dataChanged(changed, changed);
}

void TransferListModel::handleTransfersRemoved()
{
    // The signal does not say which rows went, so the manager's new list is compared with the old
    // one by id.
    applyKeyedDiff(
        m_rows, m_manager->transfers(), [](const Transfer &t) { return t.id; },
        ListModelDiffSink<TransferListModel> {*this});
}

} // namespace Orvanta
