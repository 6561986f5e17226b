#pragma once

#include <QSortFilterProxyModel>
#include <QUuid>

namespace Orvanta {

/// @brief The rows of a transfer list that belong to one folder transfer, or with a null id
/// the transfers queued on their own. Follows the source as it changes: files a batch queues
/// later appear, and a file let go of its batch moves out.
class BatchFilterModel final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit BatchFilterModel(const QUuid &batchId, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QUuid m_batchId;
};

} // namespace Orvanta
