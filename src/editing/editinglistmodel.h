#pragma once

#include <QAbstractListModel>

namespace Orvanta {

class EditingManager;

/// @brief The files being edited, one row each, in the order they were opened: the name and
/// the state for display and for the accessibility layer, the server path and site as the
/// tool tip.
class EditingListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, StatusRole, AccessibleTextRole };

    explicit EditingListModel(EditingManager &manager, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    EditingManager &m_manager;
};

} // namespace Orvanta
