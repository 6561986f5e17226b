#include "sync/syncplan.h"

#include <algorithm>

#include <QCoreApplication>
#include <QHash>

#include "folders/batchplanning.h"

namespace Orvanta {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Synchronization", text);
}

/// One side's entry at a path, whatever the side.
struct SideEntry
{
    enum class Kind { folder, file, other };
    Kind kind = Kind::file;
    std::optional<qint64> size;
    std::optional<QDateTime> modified;
    /// The true time lies from this many seconds before modified to this many after.
    qint64 earlierBy = 0;
    qint64 laterBy = 0;
};

constexpr qint64 minute = 60;
constexpr qint64 day = 24 * 3600;

/// How far a remote file's true time may lie from the one read. A time to the minute is
/// taken as within a minute either way. A day is read as midnight here of the server's
/// calendar day: the moment lies in that day, shifted by up to a day either way for the
/// server's time zone.
SideEntry remoteFileEntry(const RemoteTree::File &file)
{
    SideEntry entry {SideEntry::Kind::file, file.size, file.modified};
    if (file.modifiedOnlyToTheDay) {
        entry.earlierBy = day;
        entry.laterBy = 2 * day;
    } else if (!file.modifiedIsExact) {
        entry.earlierBy = minute;
        entry.laterBy = minute;
    }
    return entry;
}

using Side = QHash<QString, SideEntry>;

Side localSide(const LocalTree &tree)
{
    Side side;
    for (const QString &folder : tree.folders)
        side.insert(folder, {SideEntry::Kind::folder, {}, {}});
    for (const LocalTree::File &file : tree.files)
        side.insert(file.relativePath, {SideEntry::Kind::file, file.size, file.modified});
    for (const QString &path : tree.symbolicLinks + tree.specialFiles)
        side.insert(path, {SideEntry::Kind::other, {}, {}});
    return side;
}

Side remoteSide(const RemoteTree &tree)
{
    Side side;
    for (const QString &folder : tree.folders)
        side.insert(folder, {SideEntry::Kind::folder, {}, {}});
    for (const RemoteTree::File &file : tree.files)
        side.insert(file.relativePath, remoteFileEntry(file));
    for (const RemoteTree::Left &link : tree.symbolicLinks)
        side.insert(
            joinedRelativePath(link.folder, link.nameOnServer()), {SideEntry::Kind::other, {}, {}});
    return side;
}

bool isInside(const QString &path, const QString &folder)
{
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == u'/';
}

/// The paths of @p side by their case-folded spelling.
QHash<QString, QString> foldedPaths(const Side &side)
{
    QHash<QString, QString> folded;
    for (auto it = side.cbegin(); it != side.cend(); ++it)
        folded.insert(it.key().toCaseFolded(), it.key());
    return folded;
}

QList<QString> sortedPaths(const Side &side)
{
    QList<QString> paths = side.keys();
    std::sort(paths.begin(), paths.end());
    return paths;
}

enum class Newer { source, destination, neither };

/// Which side is newer beyond what either time's precision allows; neither when the two
/// ranges of possible times meet or a time is missing.
Newer newerSide(const SideEntry &source, const SideEntry &destination)
{
    if (!source.modified || !destination.modified)
        return Newer::neither;
    const qint64 ahead = destination.modified->secsTo(*source.modified);
    if (ahead > source.earlierBy + destination.laterBy)
        return Newer::source;
    if (-ahead > destination.earlierBy + source.laterBy)
        return Newer::destination;
    return Newer::neither;
}

/// Whether the source file must go: newer, or the same time and another size. A destination
/// that is newer with the same size is taken as a copy made after the source's last change
/// (a transfer writes its own time); newer and another size is a conflict. With
/// @p sameContent, the contents decide whether the two differ, and times only which is newer.
std::optional<SyncItem::Kind> fileDifference(
    const SideEntry &source, const SideEntry &destination, std::optional<bool> sameContent)
{
    const bool sizesDiffer = source.size && destination.size && *source.size != *destination.size;
    const Newer newer = newerSide(source, destination);
    if (sameContent && !sizesDiffer) {
        if (*sameContent)
            return std::nullopt;
        return newer == Newer::destination ? SyncItem::Kind::conflict : SyncItem::Kind::changed;
    }
    if (newer == Newer::source)
        return SyncItem::Kind::changed;
    if (newer == Newer::destination)
        return sizesDiffer ? std::optional(SyncItem::Kind::conflict) : std::nullopt;
    return sizesDiffer ? std::optional(SyncItem::Kind::changed) : std::nullopt;
}

/// Whether both sides of @p path hold the same bytes, where contents were compared.
std::optional<bool> contentVerdict(
    const std::optional<ContentComparison> &contents, const QString &path)
{
    if (!contents)
        return std::nullopt;
    const auto found = contents->sameContent.constFind(path);
    return found == contents->sameContent.cend() ? std::nullopt : std::optional(*found);
}

} // namespace

qsizetype SyncPlan::count(SyncItem::Kind kind) const
{
    return std::count_if(
        items.cbegin(), items.cend(), [kind](const SyncItem &item) { return item.kind == kind; });
}

QList<SyncItem> SyncPlan::transfers() const
{
    QList<SyncItem> chosen;
    for (const SyncItem &item : items)
        if (item.kind == SyncItem::Kind::newFile || item.kind == SyncItem::Kind::changed)
            chosen.append(item);
    return chosen;
}

QString SyncPlan::comparisonNote() const
{
    const QString how = comparesContent
        ? tr("Compared by size and content (%1 on the server, SHA-256 here); times tell only "
             "which side is newer.")
              .arg(contentMethod)
        : tr("Compared by size and modification time; contents are not compared.");
    QString text = how;
    if (!timesToTheMinute && !timesToTheDay)
        text += u' ' + tr("The server gives exact modification times: compared to the second.");
    if (timesToTheMinute)
        text += u' '
            + tr("The server gives modification times only to the minute, possibly in its own "
                 "time zone: times within a minute count as the same.");
    if (timesToTheDay)
        text += u' '
            + tr("For older files the server gives only the day: a time on that day, allowing "
                 "a day either way for the server's time zone, counts as the same; a "
                 "different size still counts as changed.");
    return text;
}

QList<QString> filesToCompareByContent(const LocalTree &local, const RemoteTree &remote)
{
    QHash<QString, std::optional<qint64>> remoteSizes;
    for (const RemoteTree::File &file : remote.files)
        remoteSizes.insert(file.relativePath, file.size);
    QList<QString> paths;
    for (const LocalTree::File &file : local.files) {
        const auto there = remoteSizes.constFind(file.relativePath);
        if (there != remoteSizes.cend() && (!*there || **there == file.size))
            paths.append(file.relativePath);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

SyncPlan compareTrees(const LocalTree &local, const RemoteTree &remote, SyncDirection direction,
    const std::optional<ContentComparison> &contents)
{
    SyncPlan plan;
    plan.direction = direction;
    if (contents) {
        plan.comparesContent = true;
        plan.contentMethod = contents->method;
    }
    const bool upload = direction == SyncDirection::upload;
    for (const RemoteTree::File &file : remote.files) {
        plan.timesToTheDay = plan.timesToTheDay || file.modifiedOnlyToTheDay;
        plan.timesToTheMinute
            = plan.timesToTheMinute || (!file.modifiedIsExact && !file.modifiedOnlyToTheDay);
    }
    for (const QString &path : local.symbolicLinks)
        plan.left.append({path, tr("Symbolic link on this computer; links are not followed")});
    for (const QString &path : local.specialFiles)
        plan.left.append({path, tr("Not a file or folder")});
    for (const RemoteTree::Left &link : remote.symbolicLinks)
        plan.left.append(
            {link.shownPath(), tr("Symbolic link on the server; links are not followed")});
    for (const RemoteTree::Left &name : remote.refusedNames)
        plan.refused.append({name.shownPath(), refusalText(name.problem)});

    const Side localEntries = localSide(local);
    const Side remoteEntries = remoteSide(remote);
    const Side &source = upload ? localEntries : remoteEntries;
    const Side &destination = upload ? remoteEntries : localEntries;
    const QHash<QString, QString> destinationFolded = foldedPaths(destination);
    const QHash<QString, QString> sourceFolded = foldedPaths(source);

    // A clash holds everything below it on both sides.
    QList<QString> held;
    const auto isHeld = [&held](const QString &path) {
        return std::any_of(held.cbegin(), held.cend(),
            [&path](const QString &top) { return isInside(path, top); });
    };
    for (const QString &path : sortedPaths(source)) {
        if (isHeld(path))
            continue;
        const SideEntry &entry = source.value(path);
        if (entry.kind == SideEntry::Kind::other)
            continue;
        const bool isFolder = entry.kind == SideEntry::Kind::folder;
        const auto there = destination.constFind(path);
        if (there == destination.cend()) {
            const QString other = destinationFolded.value(path.toCaseFolded());
            if (!other.isEmpty()) {
                plan.items.append({path, SyncItem::Kind::caseClash, isFolder, entry.size,
                    destination.value(other).size, other});
                held.append(path);
                held.append(other);
            } else if (isFolder) {
                plan.foldersToMake.append(path);
            } else {
                plan.items.append({path, SyncItem::Kind::newFile, false, entry.size, {}, {}});
            }
            continue;
        }
        if (there->kind != entry.kind) {
            plan.items.append({path, SyncItem::Kind::kindClash, isFolder, entry.size, there->size,
                there->kind == SideEntry::Kind::folder ? tr("A folder is in the way")
                    : there->kind == SideEntry::Kind::file
                    ? tr("A file is in the way")
                    : tr("A symbolic link or special file is in the way")});
            held.append(path);
            continue;
        }
        if (isFolder)
            continue;
        if (const std::optional<SyncItem::Kind> kind
            = fileDifference(entry, *there, contentVerdict(contents, path)))
            plan.items.append({path, *kind, false, entry.size, there->size, {}});
        else
            ++plan.unchanged;
    }
    for (const QString &path : sortedPaths(destination)) {
        const SideEntry &entry = destination.value(path);
        if (source.contains(path) || isHeld(path) || held.contains(path)
            || entry.kind == SideEntry::Kind::other)
            continue;
        if (sourceFolded.contains(path.toCaseFolded()))
            continue;
        plan.items.append({path, SyncItem::Kind::onlyOnDestination,
            entry.kind == SideEntry::Kind::folder, {}, entry.size, {}});
    }
    std::stable_sort(plan.items.begin(), plan.items.end(),
        [](const SyncItem &a, const SyncItem &b) { return a.relativePath < b.relativePath; });
    return plan;
}

} // namespace Orvanta
