#pragma once

#include <QAbstractItemModel>
#include <QSet>

#include "folders/synchronizationsteps.h"
#include "sync/syncplan.h"

namespace Orvanta {

/// @brief The preview of a synchronisation as a tree: a row per group (new, changed,
/// conflicts, only on the destination, left alone, unchanged), each holding its files.
/// New and changed files are ticked and can be unticked. What is only on the destination
/// is kept unless deleteOnlyOnDestination is set; then its entries are ticked for deletion
/// and can be unticked too. Conflicts and clashes are shown and never touched; unchanged
/// files are only counted. Column 0 is the path (with the check state), column 1 what
/// differs. Lives on the main thread.
class SyncPreviewModel final : public QAbstractItemModel
{
    Q_OBJECT
    Q_PROPERTY(bool deleteOnlyOnDestination READ deleteOnlyOnDestination WRITE
            setDeleteOnlyOnDestination NOTIFY deleteOnlyOnDestinationChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY selectionChanged)

public:
    enum class Group { newFiles, changed, conflicts, onlyOnDestination, leftAlone, unchanged };

    explicit SyncPreviewModel(QObject *parent = nullptr);

    /// Shows @p plan with every transfer ticked and nothing to delete.
    void setPlan(const SyncPlan &plan);
    const SyncPlan &plan() const { return m_plan; }

    bool deleteOnlyOnDestination() const { return m_deleting; }
    void setDeleteOnlyOnDestination(bool deleting);

    /// "3 files to upload (1.2 MB) · 2 to delete", or that there is nothing to do.
    QString summary() const;
    /// Whether the ticked entries leave anything to do.
    bool hasWork() const;
    /// The ticked transfers and deletions, with the folders they need: a new folder is made
    /// unless every file inside it was unticked, and a folder is deleted only when all it
    /// held is ticked too.
    SynchronizationRequest request(const QString &localFolder, const QString &remoteFolder) const;

    /// The row of @p group, or an invalid index when the plan has none of it.
    QModelIndex groupIndex(Group group) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void deleteOnlyOnDestinationChanged();
    void selectionChanged();

private:
    /// One line of a group: an item of the plan, or an entry left out with its reason.
    struct Line
    {
        QString path;
        QString detail;
        bool isFolder = false;
    };
    struct Section
    {
        Group group;
        QList<Line> lines;
        /// Unchanged files are counted, not listed.
        qsizetype count = 0;
    };

    bool isCheckable(Group group) const;
    bool isTicked(Group group, const QString &path) const;
    QSet<QString> &untickedOf(Group group);
    QString groupTitle(const Section &section) const;
    Qt::CheckState groupCheckState(const Section &section) const;
    /// The section of a file row's index, or null for a group row.
    const Section *sectionOfLine(const QModelIndex &index) const;
    void announceGroupChecks(Group group);
    qint64 tickedBytes() const;
    qsizetype tickedCount(Group group) const;

    SyncPlan m_plan;
    QList<Section> m_sections;
    bool m_deleting = false;
    QSet<QString> m_untickedTransfers;
    QSet<QString> m_untickedDeletions;
};

} // namespace Orvanta
