/*
 * Presents the manager's edits as a flat list that stores no rows of its own: counts and texts are
 * read from EditingManager when a view asks. The manager's signals for a single file are passed on
 * as row insertions, removals and data changes, so a row number is the manager's index.
 */
#include "editing/editinglistmodel.h"

#include "editing/editingmanager.h"
#include "remote/namesegment.h"

namespace Orvanta {

EditingListModel::EditingListModel(EditingManager &manager, QObject *parent)
    : QAbstractListModel(parent)
    , m_manager(manager)
{
    connect(&manager, &EditingManager::fileAdded, this, [this](int index) {
        beginInsertRows({}, index, index);
        endInsertRows();
    });
    connect(&manager, &EditingManager::fileRemoved, this, [this](int index) {
        beginRemoveRows({}, index, index);
        endRemoveRows();
    });
    connect(&manager, &EditingManager::fileChanged, this,
        [this](int index) { Q_EMIT dataChanged(this->index(index), this->index(index)); });
}

int EditingListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has to report none.
    return parent.isValid() ? 0 : int(m_manager.count());
}

QVariant EditingListModel::data(const QModelIndex &index, int role) const
{
    // fileAt() takes the index unchecked, so an invalid or outdated row must be turned away first.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const EditedFile &file = m_manager.fileAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case AccessibleTextRole:
        return tr("%1 — %2").arg(shownName(file.name()), file.statusText());
    case Qt::ToolTipRole:
        return file.siteName.isEmpty()
            ? shownName(file.remotePath)
            : tr("%1 on %2").arg(shownName(file.remotePath), file.siteName);
    case IdRole:
        return file.id;
    case StatusRole:
        return file.statusText();
    default:
        return {};
    }
}

QHash<int, QByteArray> EditingListModel::roleNames() const
{
    // Starts from the base class's names so that the standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(StatusRole, "status");
    return names;
}

} // namespace Orvanta
