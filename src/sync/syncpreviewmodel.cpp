/*
 * Turns a sync plan into a two-level tree and keeps track of what the user has unticked in it.
 * setPlan sorts the plan's items into sections, and the tree methods read their rows from those
 * sections. Ticks are stored in reverse, as two sets of unticked paths, one for transfers and one
 * for deletions, so an empty set means everything is ticked. setData and
 * setDeleteOnlyOnDestination change these sets and announce it, while summary, hasWork and request
 * work out their answers afresh on each call.
 */
#include "sync/syncpreviewmodel.h"

#include <algorithm>

#include "common/bytecountformatter.h"
#include "common/countedtext.h"

#include <QLocale>

namespace Orvanta {

namespace {

/// Group rows carry no id; a file row carries its section's position plus one.
constexpr quintptr groupRowId = 0;

// The added slash keeps siblings apart: "docs/a" lies in "docs", but "docs2/a" does not, and
// neither does "docs" itself.
bool liesIn(const QString &path, const QString &folder)
{
    return path.startsWith(folder + u'/');
}

// An unknown size gives an empty text, while a known size of 0 is still formatted.
QString sizeText(const std::optional<qint64> &bytes)
{
    return bytes ? formatByteCount(*bytes) : QString();
}

} // namespace

SyncPreviewModel::SyncPreviewModel(QObject *parent)
    : QAbstractItemModel(parent)
{ }

void SyncPreviewModel::setPlan(const SyncPlan &plan)
{
    // The sections are replaced as a whole, so views have to drop the indexes they hold; an old
    // index could point past the end of the new sections.
    beginResetModel();
    m_plan = plan;
    // Unticked entries are remembered by path alone, so one left over from the old plan would
    // untick the same path in the new one.
    m_untickedTransfers.clear();
    m_untickedDeletions.clear();
    // Remembered so that the change is announced only if there was one, and only after the reset,
    // when receivers can read the new rows.
    const bool wasDeleting = m_deleting;
    m_deleting = false;
    const bool upload = plan.direction == SyncDirection::upload;
    // The order here is the order of the rows. Unchanged files are missing because their section
    // holds a count, not lines.
    QList<Section> sections = {{Group::newFiles, {}, 0}, {Group::changed, {}, 0},
        {Group::conflicts, {}, 0}, {Group::onlyOnDestination, {}, 0}, {Group::leftAlone, {}, 0}};
    // The result of the search is used unchecked, so it may only be asked for a group in the list
    // above; asking for the unchanged group would read past the end.
    const auto sectionOf = [&sections](Group group) -> Section & {
        return *std::find_if(sections.begin(), sections.end(),
            [group](const Section &section) { return section.group == group; });
    };
    for (const SyncItem &item : plan.items) {
        switch (item.kind) {
        case SyncItem::Kind::newFile:
            sectionOf(Group::newFiles)
                .lines.append({item.relativePath, sizeText(item.sourceBytes)});
            break;
        case SyncItem::Kind::changed: {
            // Two unknown sizes also count as the same size.
            const bool sameSize = item.sourceBytes == item.destinationBytes;
            sectionOf(Group::changed)
                .lines.append({item.relativePath,
                    sameSize
                        ? tr("Newer, %1").arg(sizeText(item.sourceBytes))
                        : tr("%1 instead of %2")
                              .arg(sizeText(item.sourceBytes), sizeText(item.destinationBytes))});
            break;
        }
        case SyncItem::Kind::conflict:
            // In a conflict the newer side is the destination: the server for an upload, this
            // computer for a download.
            sectionOf(Group::conflicts)
                .lines.append({item.relativePath,
                    upload ? tr("Newer on the server; left alone")
                           : tr("Newer on this computer; left alone")});
            break;
        case SyncItem::Kind::onlyOnDestination:
            // There is no source to compare with, so the destination's own size is shown. The
            // folder flag is needed later, when setData ticks or unticks a folder along with its
            // contents.
            sectionOf(Group::onlyOnDestination)
                .lines.append({item.relativePath,
                    item.isFolder ? tr("Folder") : sizeText(item.destinationBytes), item.isFolder});
            break;
        case SyncItem::Kind::caseClash:
            sectionOf(Group::leftAlone)
                .lines.append({item.relativePath,
                    tr("The other side has “%1”, differing only in case").arg(item.detail),
                    item.isFolder});
            break;
        case SyncItem::Kind::kindClash:
            sectionOf(Group::leftAlone)
                .lines.append({item.relativePath, item.detail, item.isFolder});
            break;
        }
    }
    // These entries come from outside the plan's item list and bring their own reason, which fills
    // the second column.
    for (const TransferBatch::LeftItem &left : plan.left + plan.refused)
        sectionOf(Group::leftAlone).lines.append({left.path, left.reason});
    // Must run before the unchanged section is added: that one has no lines and would be removed
    // as well.
    sections.removeIf([](const Section &section) { return section.lines.isEmpty(); });
    if (plan.unchanged > 0)
        sections.append({Group::unchanged, {}, plan.unchanged});
    m_sections = std::move(sections);
    endResetModel();
    if (wasDeleting)
        Q_EMIT deleteOnlyOnDestinationChanged();
    Q_EMIT selectionChanged();
}

void SyncPreviewModel::setDeleteOnlyOnDestination(bool deleting)
{
    // Leaving early also protects the ticks: setting the option to true a second time must not
    // clear the entries unticked since.
    if (m_deleting == deleting)
        return;
    m_deleting = deleting;
    // Ticking the option ticks every entry; each can then be unticked.
    m_untickedDeletions.clear();
    // The option adds and removes no rows, it only changes the title and the check boxes, so no
    // model reset is needed and views keep their state.
    announceGroupChecks(Group::onlyOnDestination);
    Q_EMIT deleteOnlyOnDestinationChanged();
    Q_EMIT selectionChanged();
}

// The one rule for which rows have a check box; data, setData, flags and isTicked all ask it.
// Entries found only on the destination have one only while deleting is on.
bool SyncPreviewModel::isCheckable(Group group) const
{
    return group == Group::newFiles || group == Group::changed
        || (group == Group::onlyOnDestination && m_deleting);
}

// A path counts as ticked when it is absent from its group's set. Groups without check boxes are
// never ticked, so with deleting off no entry counts as a deletion.
bool SyncPreviewModel::isTicked(Group group, const QString &path) const
{
    if (!isCheckable(group))
        return false;
    return group == Group::onlyOnDestination ? !m_untickedDeletions.contains(path)
                                             : !m_untickedTransfers.contains(path);
}

// New and changed files share one set, which is why tickedBytes and request can test a transfer's
// path without knowing its group.
QSet<QString> &SyncPreviewModel::untickedOf(Group group)
{
    return group == Group::onlyOnDestination ? m_untickedDeletions : m_untickedTransfers;
}

// Goes through the lines on each call rather than keeping a running number that could drift from
// the sets. A group the plan does not have counts as 0.
qsizetype SyncPreviewModel::tickedCount(Group group) const
{
    const QModelIndex row = groupIndex(group);
    if (!row.isValid())
        return 0;
    const Section &section = m_sections[row.row()];
    return std::count_if(section.lines.cbegin(), section.lines.cend(),
        [this, group](const Line &line) { return isTicked(group, line.path); });
}

// A file of unknown size adds 0, so the total can be lower than what is really transferred.
qint64 SyncPreviewModel::tickedBytes() const
{
    qint64 bytes = 0;
    for (const SyncItem &item : m_plan.transfers())
        if (!m_untickedTransfers.contains(item.relativePath))
            bytes += item.sourceBytes.value_or(0);
    return bytes;
}

QString SyncPreviewModel::summary() const
{
    const qsizetype files = tickedCount(Group::newFiles) + tickedCount(Group::changed);
    const qsizetype deletions = tickedCount(Group::onlyOnDestination);
    if (files == 0 && deletions == 0)
        return tr("Nothing to synchronise.");
    QStringList parts;
    if (files > 0)
        parts.append(
            (m_plan.direction == SyncDirection::upload
                    ? countedText(files, tr("1 file to upload"), tr("%1 files to upload"))
                    : countedText(files, tr("1 file to download"), tr("%1 files to download")))
            + tr(" (%1)").arg(formatByteCount(tickedBytes())));
    if (deletions > 0)
        parts.append(countedText(deletions, tr("1 entry to delete"), tr("%1 entries to delete")));
    // With only one part the separator does not appear.
    return parts.join(QStringLiteral(" · "));
}

bool SyncPreviewModel::hasWork() const
{
    return tickedCount(Group::newFiles) + tickedCount(Group::changed)
        + tickedCount(Group::onlyOnDestination)
        > 0;
}

SynchronizationRequest SyncPreviewModel::request(
    const QString &localFolder, const QString &remoteFolder) const
{
    SynchronizationRequest request;
    request.direction = m_plan.direction == SyncDirection::upload ? Transfer::Direction::upload
                                                                  : Transfer::Direction::download;
    request.localFolder = localFolder;
    request.remoteFolder = remoteFolder;
    // Fetched once, because the list is gone through again for each folder below.
    const QList<SyncItem> transfers = m_plan.transfers();
    for (const SyncItem &item : transfers)
        if (!m_untickedTransfers.contains(item.relativePath))
            request.files.append({item.relativePath, item.sourceBytes.value_or(0)});
    for (const QString &folder : m_plan.foldersToMake) {
        // Two flags are needed to tell a folder without planned files, which is still made, from
        // one whose files were all unticked, which is not. With "a/x" unticked and "a/y" ticked,
        // "a" is made; with both unticked it is skipped. Files in subfolders count too, so a
        // ticked "a/b/z" keeps both "a" and "a/b".
        bool holdsFiles = false;
        bool holdsTicked = false;
        for (const SyncItem &item : transfers) {
            if (!liesIn(item.relativePath, folder))
                continue;
            holdsFiles = true;
            holdsTicked = holdsTicked || !m_untickedTransfers.contains(item.relativePath);
        }
        if (!holdsFiles || holdsTicked)
            request.foldersToMake.append(folder);
    }
    // With the option off the list of deletions stays empty.
    if (!m_deleting)
        return request;
    // Keeps the order of the plan's items, which the reversed walk below relies on.
    QList<SyncItem> doomed;
    for (const SyncItem &item : m_plan.items)
        if (item.kind == SyncItem::Kind::onlyOnDestination)
            doomed.append(item);
    // Path order puts a folder before its contents: reversed, contents come first.
    for (auto it = doomed.crbegin(); it != doomed.crend(); ++it) {
        if (m_untickedDeletions.contains(it->relativePath))
            continue;
        // setData already unticks the folders around an unticked entry; the check here applies the
        // same rule to the final list. If "old/a" is kept, "old" is left out while a ticked
        // "old/b" is still deleted.
        const bool keepsSomething = it->isFolder
            && std::any_of(m_untickedDeletions.cbegin(), m_untickedDeletions.cend(),
                [&it](const QString &kept) { return liesIn(kept, it->relativePath); });
        if (!keepsSomething)
            request.deletions.append({it->relativePath, it->isFolder});
    }
    return request;
}

// A group's row is its position among the sections that have something to show, not its enum
// value: in a plan with only conflicts and unchanged files, conflicts are row 0.
QModelIndex SyncPreviewModel::groupIndex(Group group) const
{
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].group == group)
            return index(int(i), 0);
    return {};
}

QModelIndex SyncPreviewModel::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount gives 0 for a file row, so this also refuses any index below one.
    if (column < 0 || column >= columnCount(parent) || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, groupRowId);
    // The id names the section, the row names the line in it. The third line of the section at
    // position 1 gets row 2 and id 2, and parent() turns that id back into row 1. The added one
    // keeps the first section's lines apart from group rows, whose id is 0.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex SyncPreviewModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == groupRowId)
        return {};
    // The parent is given in column 0, the only column rowCount accepts as having children.
    return createIndex(int(child.internalId() - 1), 0, groupRowId);
}

int SyncPreviewModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_sections.size());
    // File rows have no children, and of a group row only column 0 does. The unchanged group
    // passes this test but has no lines, so it too ends up with 0.
    if (parent.internalId() != groupRowId || parent.column() != 0)
        return 0;
    return int(m_sections[parent.row()].lines.size());
}

int SyncPreviewModel::columnCount(const QModelIndex &) const
{
    return 2;
}

// The pointer leads into m_sections and must not be kept across setPlan. Null also comes back for
// an invalid index, so callers check validity first before taking null to mean a group row.
const SyncPreviewModel::Section *SyncPreviewModel::sectionOfLine(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == groupRowId)
        return nullptr;
    return &m_sections[qsizetype(index.internalId() - 1)];
}

QString SyncPreviewModel::groupTitle(const Section &section) const
{
    const bool upload = m_plan.direction == SyncDirection::upload;
    const qsizetype count
        = section.group == Group::unchanged ? section.count : section.lines.size();
    switch (section.group) {
    case Group::newFiles:
        return countedText(count, tr("New: 1 file"), tr("New: %1 files"));
    case Group::changed:
        return countedText(count, tr("Changed: 1 file"), tr("Changed: %1 files"));
    case Group::conflicts:
        return upload ? countedText(count, tr("Conflicts: 1 file newer on the server"),
                   tr("Conflicts: %1 files newer on the server"))
                      : countedText(count, tr("Conflicts: 1 file newer on this computer"),
                          tr("Conflicts: %1 files newer on this computer"));
    case Group::onlyOnDestination: {
        const QString where = upload ? countedText(count, tr("Only on the server: 1 entry"),
                                  tr("Only on the server: %1 entries"))
                                     : countedText(count, tr("Only on this computer: 1 entry"),
                                         tr("Only on this computer: %1 entries"));
        if (!m_deleting)
            return tr("%1, kept").arg(where);
        // The number follows the ticks, so the title has to be refreshed whenever an entry
        // changes. Both arguments are filled in by one call, so a percent sign within the first
        // text is not taken for a placeholder.
        return tr("%1, %2 to be deleted")
            .arg(where, QLocale().toString(tickedCount(Group::onlyOnDestination)));
    }
    case Group::leftAlone:
        return countedText(count, tr("Left alone: 1 entry"), tr("Left alone: %1 entries"));
    case Group::unchanged:
        return countedText(count, tr("Unchanged: 1 file"), tr("Unchanged: %1 files"));
    }
    return {};
}

// Of 5 lines with 2 unticked, 3 are left, which gives a partial check; 0 gives none and 5 a full
// one.
Qt::CheckState SyncPreviewModel::groupCheckState(const Section &section) const
{
    const qsizetype ticked = tickedCount(section.group);
    if (ticked == 0)
        return Qt::Unchecked;
    return ticked == section.lines.size() ? Qt::Checked : Qt::PartiallyChecked;
}

QVariant SyncPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (const Section *section = sectionOfLine(index)) {
        const Line &line = section->lines[index.row()];
        // The slash is added for display only. The stored path stays without it, as the sets of
        // unticked paths and liesIn expect.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return index.column() == 0 ? (line.isFolder ? line.path + u'/' : line.path)
                                       : line.detail;
        if (role == Qt::CheckStateRole && index.column() == 0 && isCheckable(section->group))
            return isTicked(section->group, line.path) ? Qt::Checked : Qt::Unchecked;
        // An empty value for the check state means that the view draws no box.
        return {};
    }
    const Section &section = m_sections[index.row()];
    if (role == Qt::DisplayRole && index.column() == 0)
        return groupTitle(section);
    if (role == Qt::CheckStateRole && index.column() == 0 && isCheckable(section.group))
        return groupCheckState(section);
    return {};
}

bool SyncPreviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 || !index.isValid())
        return false;
    // A partial check counts as ticking.
    const bool ticks = value.value<Qt::CheckState>() != Qt::Unchecked;
    const Section *line = sectionOfLine(index);
    const Section &section = line ? *line : m_sections[index.row()];
    if (!isCheckable(section.group))
        return false;
    QSet<QString> &unticked = untickedOf(section.group);
    const auto apply = [&](const Line &entry) {
        if (ticks)
            unticked.remove(entry.path);
        else
            unticked.insert(entry.path);
    };
    // Ticking a group row sets all its lines alike, so folders and their contents cannot disagree.
    if (!line) {
        for (const Line &entry : section.lines)
            apply(entry);
    } else {
        const Line &changed = section.lines[index.row()];
        // Take "old", "old/a" and "old/b", all ticked. Unticking "old/a" also unticks "old" but
        // leaves "old/b" ticked; ticking "old" then ticks all three. Ticking only "old/a" again
        // does not bring "old" back.
        apply(changed);
        // A folder is deleted only with all it holds: ticking it ticks its contents, and
        // keeping anything inside keeps the folder.
        if (section.group == Group::onlyOnDestination)
            for (const Line &entry : section.lines)
                if ((ticks && changed.isFolder && liesIn(entry.path, changed.path))
                    || (!ticks && entry.isFolder && liesIn(changed.path, entry.path)))
                    apply(entry);
    }
    // The whole group is announced, since one click can change other lines as well as the group's
    // own box and title.
    announceGroupChecks(section.group);
    Q_EMIT selectionChanged();
    return true;
}

void SyncPreviewModel::announceGroupChecks(Group group)
{
    const QModelIndex row = groupIndex(group);
    if (!row.isValid())
        return;
    Q_EMIT dataChanged(row, row, {Qt::DisplayRole, Qt::CheckStateRole});
    const int lines = rowCount(row);
    // The range needs a first and a last row under the same parent, so a group without lines is
    // left out.
    if (lines > 0)
        Q_EMIT dataChanged(index(0, 0, row), index(lines - 1, 0, row), {Qt::CheckStateRole});
}

Qt::ItemFlags SyncPreviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Section *line = sectionOfLine(index);
    const Group group = line ? line->group : m_sections[index.row()].group;
    if (index.column() == 0 && isCheckable(group))
        flags |= Qt::ItemIsUserCheckable;
    // Group rows can be opened and ticked but not selected, so a selection holds only file rows.
    if (!line)
        flags &= ~Qt::ItemIsSelectable;
    else
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

QVariant SyncPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? tr("Name") : tr("Difference");
}

} // namespace Orvanta
