#include "session/remoteentrylistmodel.h"

#include "session/sessionmanager.h"

namespace Orvanta {

RemoteEntryListModel::RemoteEntryListModel(SessionManager *session, QObject *parent)
    : QAbstractListModel(parent)
    , m_session(session)
    , m_rows(session->entries())
{
    connect(session, &SessionManager::entriesChanged, this,
        &RemoteEntryListModel::handleEntriesChanged);
}

RemoteEntryListModel::~RemoteEntryListModel() = default;

int RemoteEntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RemoteEntryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RemoteEntry &entry = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return entry.name;
    case EntryRole:
        return QVariant::fromValue(entry);
    case IdRole:
        return entry.id();
    case KindRole:
        return rawValue(entry.kind);
    case SizeRole:
        return entry.size ? QVariant(*entry.size) : QVariant();
    case ModifiedRole:
        return entry.modified ? QVariant(*entry.modified) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> RemoteEntryListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(EntryRole, "entry");
    names.insert(IdRole, "id");
    names.insert(KindRole, "kind");
    names.insert(SizeRole, "size");
    names.insert(ModifiedRole, "modified");
    return names;
}

void RemoteEntryListModel::handleEntriesChanged()
{
    applyKeyedDiff(
        m_rows, m_session->entries(), [](const RemoteEntry &e) { return e.id(); },
        ListModelDiffSink<RemoteEntryListModel> {*this});
}

} // namespace Orvanta
