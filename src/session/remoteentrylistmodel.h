#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include "common/keyeddiff.h"
#include "remote/remoteentry.h"
#include "session/entrysorter.h"

namespace Orvanta {

class SessionManager;

/// @brief The session's directory listing as a table of three columns (Name, Size,
/// Modified), in the order of its sort order: folders first, then by the sort column.
/// Rows are keyed by RemoteEntry::id; a new listing arrives as row removals, insertions
/// and moves (never a reset) and a new sort order as a layout change, so rows keep their
/// selection where they can. listingAboutToChange and listingChanged bracket every new
/// listing and every new name filter, for views that keep a selection by name.
///
/// A name filter shows only the entries whose name contains its text, ignoring case, in the
/// same order; another folder starts without one.
///
/// Roles, the same in every column: Qt::DisplayRole (the name; in the Size and Modified
/// columns the text the view's column text function gives, so that what a view shows the
/// accessibility layer reads too), Qt::TextAlignmentRole (sizes to the right), EntryRole (the
/// RemoteEntry), IdRole, KindRole (raw value), SizeRole (qint64, invalid when unknown),
/// ModifiedRole (QDateTime, invalid when unknown).
class RemoteEntryListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        EntryRole = Qt::UserRole + 1,
        IdRole,
        KindRole,
        SizeRole,
        ModifiedRole,
    };
    Q_ENUM(Role)

    static constexpr int columnCountValue = 3;

    explicit RemoteEntryListModel(SessionManager *session, QObject *parent = nullptr);
    ~RemoteEntryListModel() override;
    Q_DISABLE_COPY_MOVE(RemoteEntryListModel)

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// The text of a Size or Modified cell; the model itself formats no numbers or dates.
    using ColumnText = std::function<QString(const RemoteEntry &entry, EntryColumn column)>;
    void setColumnText(ColumnText text);

    EntrySortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(EntrySortOrder order);
    const QList<RemoteEntry> &entries() const { return m_rows; }
    const RemoteEntry &entryAt(int row) const { return m_rows.at(row); }
    /// The first row showing an entry with this name, or -1.
    int rowOfName(const QString &name) const;

    const QString &nameFilter() const { return m_nameFilter; }
    void setNameFilter(const QString &text);
    /// Whether a filter hides entries now or could (its text is not empty).
    bool isFiltered() const { return !m_nameFilter.isEmpty(); }
    /// How many entries the folder holds, shown or not.
    qsizetype unfilteredCount() const;

Q_SIGNALS:
    void listingAboutToChange();
    void listingChanged();
    void sortOrderChanged();
    void nameFilterChanged();

private:
    friend struct ListModelDiffSink<RemoteEntryListModel>;

    void handleEntriesChanged();
    QList<RemoteEntry> shownRows() const;
    void showRows(const QList<RemoteEntry> &rows);

    QPointer<SessionManager> m_session;
    EntrySorter m_sorter;
    EntrySortOrder m_sortOrder;
    QList<RemoteEntry> m_rows;
    ColumnText m_columnText;
    QString m_nameFilter;
    /// The folder the filter was typed in.
    QString m_filteredPath;
};

} // namespace Orvanta
