/*
 * Turns the session's listing into the sorted, filtered rows of a table and tells the attached
 * views exactly what moved. New entries and a new name filter take one path: the session's full
 * listing is filtered, sorted, and compared by entry id with the rows shown, which are then edited
 * in place. A new sort order takes another: the rows already held are permuted, and views'
 * persistent indexes are carried along. The session is only watched, not owned, so the code that
 * reads it later copes with its being gone.
 */
#include "session/remoteentrylistmodel.h"

#include "common/keyeddiff.h"
#include "session/sessionmanager.h"

namespace Orvanta {

namespace {

QString keyOf(const RemoteEntry &entry)
{
    return entry.id();
}

} // namespace

// The rows are sorted with m_sorter and m_sortOrder while members are still being initialised, so
// both must stay declared before m_rows. The session must not be null here.
RemoteEntryListModel::RemoteEntryListModel(SessionManager *session, QObject *parent)
    : QAbstractTableModel(parent)
    , m_session(session)
    , m_rows(m_sorter.sorted(session->entries(), m_sortOrder))
    , m_filteredPath(session->currentPath())
{
    connect(session, &SessionManager::entriesChanged, this,
        &RemoteEntryListModel::handleEntriesChanged);
}

RemoteEntryListModel::~RemoteEntryListModel() = default;

int RemoteEntryListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children: only the invalid root index has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RemoteEntryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCountValue;
}

QVariant RemoteEntryListModel::data(const QModelIndex &index, int role) const
{
    // Past this check the row and column are in range, so the row can index m_rows directly.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RemoteEntry &entry = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == int(EntryColumn::name))
            return entry.name;
        return m_columnText ? QVariant(m_columnText(entry, EntryColumn(index.column())))
                            : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == int(EntryColumn::size)
            ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
            : QVariant();
    case EntryRole:
        return QVariant::fromValue(entry);
    case IdRole:
        return entry.id();
    case KindRole:
        return rawValue(entry.kind);
    case SizeRole:
        // An unknown size gives an invalid variant, so a view can tell it from an empty file's 0.
        return entry.size ? QVariant(*entry.size) : QVariant();
    case ModifiedRole:
        return entry.modified ? QVariant(*entry.modified) : QVariant();
    default:
        return {};
    }
}

QVariant RemoteEntryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int((section == int(EntryColumn::size) ? Qt::AlignRight : Qt::AlignLeft)
            | Qt::AlignVCenter);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (EntryColumn(section)) {
    case EntryColumn::name:
        return tr("Name");
    case EntryColumn::size:
        return tr("Size");
    case EntryColumn::modified:
        return tr("Modified");
    }
    return {};
}

QHash<int, QByteArray> RemoteEntryListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert(EntryRole, "entry");
    names.insert(IdRole, "id");
    names.insert(KindRole, "kind");
    names.insert(SizeRole, "size");
    names.insert(ModifiedRole, "modified");
    return names;
}

void RemoteEntryListModel::setColumnText(ColumnText text)
{
    m_columnText = std::move(text);
    // The name column doesn't depend on the function, so it isn't announced. With no rows the last
    // index would be row -1.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, int(EntryColumn::size)),
            index(int(m_rows.size() - 1), int(EntryColumn::modified)), {Qt::DisplayRole});
}

void RemoteEntryListModel::sort(int column, Qt::SortOrder order)
{
    // Views pass -1 for "no sort column"; the order then stays as it is, and no value outside
    // EntryColumn gets through the cast.
    if (column < 0 || column >= columnCountValue)
        return;
    setSortOrder({EntryColumn(column), order});
}

void RemoteEntryListModel::setSortOrder(EntrySortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    // Must come before m_rows changes: views save their selection and current row as persistent
    // indexes in response.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QList<RemoteEntry> previous = m_rows;
    m_rows = m_sorter.sorted(previous, m_sortOrder);
    // The k-th row with a key keeps being the k-th row with that key, as in a new listing.
    const QList<qsizetype> newRowOf = Private::matchByOccurrence(previous, m_rows, keyOf);
    // Indexes are taken after the signal, so those the views have just made are included. With
    // files a (5 bytes) and b (2 bytes) going from name to size order, newRowOf is [1, 0], and an
    // index on row 0 moves to row 1.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex &index : persistent)
        moved.append(index.sibling(int(newRowOf[index.row()]), index.column()));
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Q_EMIT sortOrderChanged();
}

int RemoteEntryListModel::rowOfName(const QString &name) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].name == name)
            return int(row);
    }
    return -1;
}

void RemoteEntryListModel::setNameFilter(const QString &text)
{
    if (text == m_nameFilter)
        return;
    m_nameFilter = text;
    // Remembers where the filter belongs, so that handleEntriesChanged can tell a refresh of this
    // folder from a move to another.
    m_filteredPath = m_session ? m_session->currentPath() : QString();
    showRows(shownRows());
    Q_EMIT nameFilterChanged();
}

qsizetype RemoteEntryListModel::unfilteredCount() const
{
    return m_session ? m_session->entries().size() : 0;
}

QList<RemoteEntry> RemoteEntryListModel::shownRows() const
{
    if (!m_session)
        return {};
    QList<RemoteEntry> rows = m_session->entries();
    if (!m_nameFilter.isEmpty())
        rows.removeIf([this](const RemoteEntry &entry) {
            return !entry.name.contains(m_nameFilter, Qt::CaseInsensitive);
        });
    return m_sorter.sorted(rows, m_sortOrder);
}

void RemoteEntryListModel::showRows(const QList<RemoteEntry> &rows)
{
    Q_EMIT listingAboutToChange();
    // Sorted first, the new rows line up with the rows shown: a refresh, or a filter that
    // grows or shrinks, is mostly insertions and removals in place.
    applyKeyedDiff(m_rows, rows, keyOf, ListModelDiffSink<RemoteEntryListModel> {*this});
    Q_EMIT listingChanged();
}

void RemoteEntryListModel::handleEntriesChanged()
{
    // Relies on the session setting its path before its entries. A refresh of the same folder
    // keeps the filter.
    const bool filterLeftBehind
        = !m_nameFilter.isEmpty() && m_session->currentPath() != m_filteredPath;
    if (filterLeftBehind)
        m_nameFilter.clear();
    // The rows are already unfiltered when nameFilterChanged goes out, so a listener sees filter
    // and rows agree.
    showRows(shownRows());
    if (filterLeftBehind)
        Q_EMIT nameFilterChanged();
}

} // namespace Orvanta
