/*
 * Narrows a transfer list to the rows whose batch id equals the one given at construction.
 */
#include "transfers/batchfiltermodel.h"

#include "transfers/transferlistmodel.h"

namespace Orvanta {

BatchFilterModel::BatchFilterModel(const QUuid &batchId, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_batchId(batchId)
{
    // The rows are filtered again when this role changes.
    setFilterRole(TransferListModel::BatchIdRole);
}

bool BatchFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    // A row without an id converts to the null id, so it matches a null m_batchId.
    return row.data(TransferListModel::BatchIdRole).toUuid() == m_batchId;
}

} // namespace Orvanta
