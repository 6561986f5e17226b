/*
 * Does the blocking half of a batch over a RemoteClient: planning downloads, uploads and
 * deletions, and carrying out the deletions. planDownload and planUpload make destination folders
 * as they go, hand files with a free destination to onReady, and keep files that already exist in
 * the BatchPlan for a decision. planRemoval deletes nothing; it yields ordered steps that
 * removeTree runs later. A refused or skipped item leaves the rest of a download or upload going,
 * while plan.error ends the batch. EntryBudget and FailedFolders carry what was counted and what
 * failed from one listing to the next.
 */
#include "folders/batchplanning.h"

#include <algorithm>
#include <exception>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QLocale>
#include <QSet>

#include "folders/localfolders.h"
#include "folders/localtree.h"
#include "remote/failuretext.h"
#include "remote/ftperror.h"
#include "remote/futureresult.h"
#include "remote/paralleltreewalk.h"
#include "remote/remoteclient.h"
#include "remote/remotetree.h"

namespace Orvanta {

namespace {

QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("FolderTransfers", text, nullptr, n);
}

QString linkSkipped()
{
    return tr("Symbolic link; links are not followed");
}

/// Asks the server about REST STREAM when an existing file could be continued; a server
/// that cannot say is taken as one that cannot.
void learnWhetherServerResumes(RemoteClient &client, BatchPlan &plan)
{
    // canResumeOn(true) looks at sizes alone, as if the server could restart: 400 bytes there of
    // 1000 is worth the question, 1000 of 1000 or an unknown size is not. A plan with an error
    // does not ask, since its files are not queued.
    if (plan.error
        || std::none_of(plan.files.cbegin(), plan.files.cend(),
            [](const PlannedFile &file) { return file.exists && file.canResumeOn(true); }))
        return;
    try {
        plan.serverResumes = resultOf(client.supportsResume());
    } catch (...) {
        plan.serverResumes = false;
    }
}

QString parentOf(const QString &relativePath)
{
    // “a/b/c.txt” gives “a/b” and “c.txt” gives the empty string, which the file maps below use as
    // the key of the tree's own root.
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    return slash < 0 ? QString() : relativePath.left(slash);
}

/// True when @p path is @p folder or lies inside it.
bool isInside(const QString &path, const QString &folder)
{
    // The character after the prefix must be a slash, or “photos2” would count as inside “photos”.
    // Equal strings are settled first, so a path that starts with the folder is longer than it and
    // at() stays in range.
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == u'/');
}

/// The folders that could not be made, with why; everything below them is refused too.
class FailedFolders
{
public:
    void add(const QString &folder, const QString &reason) { m_failed.append({folder, reason}); }
    /// The reason of the failed folder that holds @p path, if any.
    std::optional<QString> reasonFor(const QString &path) const
    {
        // The first match in order of failure wins. Callers ask here before they add, so a folder
        // below a failed one is not recorded again and its files get the reason of the folder that
        // failed.
        for (const auto &[folder, reason] : m_failed)
            if (isInside(path, folder))
                return reason;
        return std::nullopt;
    }

private:
    QList<std::pair<QString, QString>> m_failed;
};

/// The entry limit of a whole batch: each walk counts on from the ones before it.
class EntryBudget
{
public:
    explicit EntryBudget(qsizetype maximum)
        : m_maximum(maximum)
    { }

    /// False once more than the maximum have been counted.
    bool take(qsizetype count)
    {
        // The count is added before the test and the maximum itself is allowed: with a maximum of
        // 10, takes of 6 and 4 pass and one more entry fails.
        m_seen += count;
        return m_seen <= m_maximum;
    }
    qsizetype entriesOf(const RemoteTree &found) const
    {
        return found.folders.size() + found.files.size() + found.symbolicLinks.size()
            + found.refusedNames.size();
    }
    QString exceededText() const
    {
        return tr("The selection holds more than %1 entries")
            .arg(QLocale().toString(qlonglong(m_maximum)));
    }

private:
    qsizetype m_maximum;
    qsizetype m_seen = 0;
};

QString stoppedText()
{
    return tr("Cancelled");
}

} // namespace

QString refusalText(NameSegmentProblem problem)
{
    switch (problem) {
    case NameSegmentProblem::none:
        return {};
    case NameSegmentProblem::empty:
        return tr("The server listed an empty name; it was not used.");
    case NameSegmentProblem::dotName:
        return tr("The server listed “.” or “..” as a name; it was not used.");
    case NameSegmentProblem::containsSlash:
        return tr("The server listed a name with “/” in it; it was not used.");
    case NameSegmentProblem::containsNul:
        return tr("The server listed a name with a NUL character in it; it was not used.");
    case NameSegmentProblem::containsLineBreak:
        return tr("The server listed a name with a line break in it; it was not used.");
    }
    return {};
}

// Walks the chosen folders one after another and keeps the files chosen on their own in topFiles
// until the last walk is done. A walk that fails returns at once with plan.error; folders made and
// files handed to onReady by then stay as they are.
BatchPlan planDownload(RemoteClient &client, const QString &remoteFolder,
    const QList<RemoteEntry> &entries, const QString &localFolder, const std::atomic<bool> &stop,
    const std::function<void(QList<PlannedFile> ready)> &onReady, const TreeLimits &limits,
    int connections)
{
    BatchPlan plan;
    EntryBudget budget(limits.maximumEntries);
    // A full budget and a stop both leave the walk as FTPError::cancelled(); this flag lets the
    // catch below tell them apart.
    bool tooMany = false;
    // Parents come before their children, so a folder in the way refuses all below it.
    FailedFolders failed;
    const auto makeFolder = [&](const QString &folder) {
        // Folders that cannot be made are counted too. Below a failed folder nothing is tried and
        // no second refusal is added: if “a” fails, “a/b” is passed over without an entry, while
        // the files inside are refused one by one in takeFiles.
        ++plan.folderCount;
        if (failed.reasonFor(folder))
            return;
        if (const std::optional<QString> problem = makeLocalFolder(localFolder, folder)) {
            failed.add(folder, *problem);
            plan.refused.append({folder, *problem});
        }
    };
    const auto takeFiles = [&](const QList<RemoteTree::File> &files) {
        QList<PlannedFile> ready;
        for (const RemoteTree::File &file : files) {
            if (const std::optional<QString> reason = failed.reasonFor(file.relativePath)) {
                plan.refused.append({file.relativePath, *reason});
                continue;
            }
            const QString localPath = localFolder + u'/' + file.relativePath;
            const LocalEntryKind destination = localEntryKindAt(localPath);
            if (destination == LocalEntryKind::symbolicLink) {
                plan.refused.append({file.relativePath,
                    tr("A symbolic link is in the way; links are never followed")});
                continue;
            }
            if (destination == LocalEntryKind::folder || destination == LocalEntryKind::other) {
                plan.refused.append({file.relativePath, tr("A folder is in the way")});
                continue;
            }
            const bool exists = destination == LocalEntryKind::regularFile;
            // An unlisted size becomes 0 in size, which feeds the byte totals and the resume test,
            // while listedSize keeps it unknown. With size 0 no existing file is shorter, so such
            // a file is not offered for resuming. A modification time that is not exact is left
            // out.
            const PlannedFile planned {.localPath = localPath,
                .remotePath = joinedRemotePath(remoteFolder, file.relativePath),
                .size = file.size.value_or(0),
                .listedSize = file.size,
                .listedModified = file.modifiedIsExact ? file.modified : std::nullopt,
                .exists = exists,
                .existingBytes
                = exists ? std::optional(QFileInfo(localPath).size()) : std::nullopt};
            (exists ? plan.files : ready).append(planned);
        }
        if (!ready.isEmpty())
            onReady(std::move(ready));
    };

    QList<RemoteTree::File> topFiles;
    for (const RemoteEntry &entry : entries) {
        if (entry.isSymbolicLink) {
            plan.skipped.append({shownName(entry.name), linkSkipped()});
            continue;
        }
        // The name becomes part of a local path and a remote one, so one that is not a single
        // segment could lead out of the chosen folders.
        if (const NameSegmentProblem problem = nameSegmentProblem(entry.name);
            problem != NameSegmentProblem::none) {
            plan.refused.append({shownName(entry.name), refusalText(problem)});
            continue;
        }
        if (entry.kind == RemoteEntry::Kind::file) {
            topFiles.append({entry.name, entry.size, entry.modified, entry.modifiedIsExact,
                entry.modifiedOnlyToTheDay});
            continue;
        }
        makeFolder(entry.name);
        // Each listing's folders are made and its files handed on before the next listing.
        const auto onFolder = [&](const RemoteTree &found) {
            if (stop)
                throw FTPError::cancelled();
            // The listing is counted before its folders are made, so the one that goes over the
            // limit leaves nothing on the disk.
            if (!budget.take(budget.entriesOf(found))) {
                tooMany = true;
                throw FTPError::cancelled();
            }
            // Paths in found are relative to the walked folder; putting the entry's name in front
            // makes them relative to localFolder, the form makeFolder and failed work with. The
            // folders go before takeFiles, which needs to know the failed ones.
            for (const QString &folder : found.folders)
                makeFolder(joinedRelativePath(entry.name, folder));
            QList<RemoteTree::File> files;
            for (const RemoteTree::File &file : found.files)
                files.append({joinedRelativePath(entry.name, file.relativePath), file.size,
                    file.modified, file.modifiedIsExact, file.modifiedOnlyToTheDay});
            takeFiles(files);
            for (const RemoteTree::Left &link : found.symbolicLinks)
                plan.skipped.append(
                    {joinedRelativePath(entry.name, link.shownPath()), linkSkipped()});
            for (const RemoteTree::Left &name : found.refusedNames)
                plan.refused.append(
                    {joinedRelativePath(entry.name, name.shownPath()), refusalText(name.problem)});
        };
        try {
            walkTreeInParallel(
                client, connections, joinedRemotePath(remoteFolder, entry.name), limits, onFolder);
        } catch (...) {
            plan.error = stop ? stoppedText()
                : tooMany     ? budget.exceededText()
                              : failureText(std::current_exception());
            return plan;
        }
    }
    takeFiles(topFiles);
    learnWhetherServerResumes(client, plan);
    return plan;
}

// Goes through the paths in order, and an exception that no inner catch takes ends up in
// plan.error. Folders already made on the server and files already handed over are not taken back
// by an error or a stop.
BatchPlan planUpload(RemoteClient &client, const QStringList &localPaths,
    const QString &remoteFolder, const std::atomic<bool> &stop,
    const std::function<void(QList<PlannedFile> ready)> &onReady, const TreeLimits &limits,
    int connections)
{
    BatchPlan plan;
    EntryBudget budget(limits.maximumEntries);
    try {
        // Each name there with the size of a file, or nothing for anything else.
        std::optional<QHash<QString, std::optional<qint64>>> namesInFolder;
        for (const QString &path : localPaths) {
            if (stop) {
                plan.error = stoppedText();
                return plan;
            }
            const QString name = localName(path);
            const LocalEntryKind kind = localEntryKindAt(path);
            if (kind == LocalEntryKind::symbolicLink) {
                plan.skipped.append({name, linkSkipped()});
            } else if (kind == LocalEntryKind::regularFile) {
                // The remote folder is listed when the first single file turns up and the result
                // reused for the rest; a selection of folders alone does without it. list() is
                // given no path, so the client must enter the folder first. The optional tells
                // “not listed yet” from “listed and empty”.
                if (!namesInFolder) {
                    resultOf(client.changeDirectory(remoteFolder));
                    namesInFolder.emplace();
                    for (const RemoteEntry &entry : resultOf(client.list(true)))
                        namesInFolder->insert(entry.name,
                            entry.kind == RemoteEntry::Kind::file ? entry.size : std::nullopt);
                }
                // Presence in the map and a known size are separate facts: a remote folder of the
                // same name exists with no size, so existingBytes stays empty and resuming is not
                // offered.
                const auto existing = namesInFolder->constFind(name);
                const bool exists = existing != namesInFolder->cend();
                plan.files.append({.localPath = path,
                    .remotePath = joinedRemotePath(remoteFolder, name),
                    .size = QFileInfo(path).size(),
                    .listedSize = std::nullopt,
                    .listedModified = std::nullopt,
                    .exists = exists,
                    .existingBytes = exists ? *existing : std::nullopt});
            } else if (kind == LocalEntryKind::folder) {
                // The limits bound this one tree, the budget the sum: with a maximum of 100, two
                // folders of 60 entries pass on their own, but the second brings the count to 120
                // and ends the plan.
                const LocalTree tree = walkLocalTree(path, limits);
                if (tree.error) {
                    plan.error = tree.error;
                    return plan;
                }
                if (!budget.take(tree.folders.size() + tree.files.size() + tree.symbolicLinks.size()
                        + tree.specialFiles.size())) {
                    plan.error = budget.exceededText();
                    return plan;
                }
                const QString remoteRoot = joinedRemotePath(remoteFolder, name);
                // What exists there already; a folder that cannot be entered is made.
                std::optional<RemoteTree> existing;
                try {
                    existing = walkTreeInParallel(client, connections, remoteRoot);
                } catch (const FTPError &error) {
                    // An error answer from the server is taken to mean that the folder is not
                    // there yet. Other failures are thrown on, or files that exist there would
                    // look new.
                    if (error.errorCase() != FTPError::Case::serverError)
                        throw;
                }
                QSet<QString> existingFolders;
                QHash<QString, std::optional<qint64>> existingFiles;
                if (existing) {
                    existingFolders
                        = QSet<QString>(existing->folders.cbegin(), existing->folders.cend());
                    for (const RemoteTree::File &file : std::as_const(existing->files))
                        existingFiles.insert(file.relativePath, file.size);
                } else {
                    // Failing here is not caught nearby: without its root nothing of the tree has
                    // a place, so the whole plan ends with the error.
                    resultOf(client.makeDirectory(remoteRoot));
                }
                plan.folderCount += 1 + tree.folders.size();
                QHash<QString, QList<LocalTree::File>> filesOf;
                for (const LocalTree::File &file : tree.files)
                    filesOf[parentOf(file.relativePath)].append(file);
                FailedFolders failed;
                QList<TransferBatch::LeftItem> refusedFiles;
                // A folder's files whose name is free go to onReady once the folder is there,
                // so they start while the folders after it are made.
                const auto takeFilesOf = [&](const QString &folder) {
                    QList<PlannedFile> ready;
                    for (const LocalTree::File &file : filesOf.value(folder)) {
                        if (const std::optional<QString> reason
                            = failed.reasonFor(file.relativePath)) {
                            refusedFiles.append(
                                {joinedRelativePath(name, file.relativePath), *reason});
                            continue;
                        }
                        const bool exists = existingFiles.contains(file.relativePath);
                        (exists ? plan.files : ready)
                            .append({.localPath = path + u'/' + file.relativePath,
                                .remotePath = joinedRemotePath(remoteRoot, file.relativePath),
                                .size = file.size,
                                .listedSize = std::nullopt,
                                .listedModified = std::nullopt,
                                .exists = exists,
                                .existingBytes = existingFiles.value(file.relativePath)});
                    }
                    if (!ready.isEmpty())
                        onReady(std::move(ready));
                };
                takeFilesOf(QString());
                // Needs parents before their children in tree.folders: the server cannot make
                // “a/b” before “a”, and a failed “a” must be known when “a/b” comes up.
                for (const QString &folder : tree.folders) {
                    if (stop) {
                        plan.error = stoppedText();
                        return plan;
                    }
                    if (!failed.reasonFor(folder) && !existingFolders.contains(folder)) {
                        try {
                            resultOf(client.makeDirectory(joinedRemotePath(remoteRoot, folder)));
                        } catch (const FTPError &error) {
                            // One folder's failure costs only what lies below it; the loop goes on
                            // with its siblings.
                            failed.add(folder, error.errorDescription());
                            plan.refused.append(
                                {joinedRelativePath(name, folder), error.errorDescription()});
                        }
                    }
                    takeFilesOf(folder);
                }
                plan.refused.append(refusedFiles);
                for (const QString &link : tree.symbolicLinks)
                    plan.skipped.append({joinedRelativePath(name, link), linkSkipped()});
                for (const QString &special : tree.specialFiles)
                    plan.skipped.append(
                        {joinedRelativePath(name, special), tr("Not a file or folder")});
            } else if (kind == LocalEntryKind::other) {
                plan.skipped.append({name, tr("Not a file or folder")});
            } else {
                plan.refused.append({name, tr("The file no longer exists")});
            }
        }
    } catch (...) {
        plan.error = failureText(std::current_exception());
    }
    learnWhetherServerResumes(client, plan);
    return plan;
}

// All or nothing: steps gather in a local list and reach the plan at the very end, once no name
// was refused. Until then refuse() just collects, so the caller can be told of several bad names
// together.
RemovalPlan planRemoval(RemoteClient &client, const QString &remoteFolder,
    const QList<RemoteEntry> &entries, const TreeLimits &limits)
{
    RemovalPlan plan;
    const auto refuse = [&plan](const QString &shownPath, NameSegmentProblem problem) {
        plan.refused.append({shownPath, refusalText(problem)});
    };
    // Every name is checked before anything is walked or deleted.
    for (const RemoteEntry &entry : entries) {
        const QString name = entry.nameOnServer();
        if (const NameSegmentProblem problem = nameSegmentProblem(name);
            problem != NameSegmentProblem::none)
            refuse(shownName(entry.name), problem);
    }
    EntryBudget budget(limits.maximumEntries);
    bool tooMany = false;
    const auto onFolder = [&](const RemoteTree &found) {
        if (!budget.take(budget.entriesOf(found))) {
            tooMany = true;
            throw FTPError::cancelled();
        }
    };
    // The listing the entries came from may have shown a link to a folder as the folder:
    // the chosen folder is looked up again in a listing that shows links.
    QSet<QString> linksThere;
    // One listing serves however many folders were chosen. It is saved when a name was refused
    // already or the entries are links and files alone, since those are not walked.
    if (plan.refused.isEmpty()
        && std::any_of(entries.cbegin(), entries.cend(), [](const RemoteEntry &entry) {
               return !entry.isSymbolicLink && entry.kind != RemoteEntry::Kind::file;
           })) {
        try {
            for (const RemoteEntry &there :
                resultOf(client.listFolder(remoteFolder, WalkPurpose::deleting)))
                if (there.isSymbolicLink)
                    linksThere.insert(there.nameOnServer());
        } catch (...) {
            // Without this listing a link could pass for a folder and the walk would go into its
            // target, so failing to get it ends the plan.
            plan.error = failureText(std::current_exception());
            return plan;
        }
    }
    QList<RemovalStep> steps;
    for (const RemoteEntry &entry : entries) {
        // One refused name already decides the outcome, so the remaining trees are not walked.
        if (!plan.refused.isEmpty())
            break;
        if (entry.isSymbolicLink || entry.kind == RemoteEntry::Kind::file
            || linksThere.contains(entry.nameOnServer())) {
            // A link is one step with isFolder false, even where the entry called it a folder;
            // what it points to is neither listed nor deleted.
            steps.append({joinedRemotePath(remoteFolder, entry.nameOnServer()), false});
            continue;
        }
        const QString root = joinedRemotePath(remoteFolder, entry.name);
        RemoteTree tree;
        try {
            tree = resultOf(client.walkTree(root, limits, onFolder, WalkPurpose::deleting));
        } catch (...) {
            plan.error = tooMany ? budget.exceededText() : failureText(std::current_exception());
            return plan;
        }
        for (const RemoteTree::Left &name : std::as_const(tree.refusedNames))
            refuse(joinedRelativePath(entry.name, name.shownPath()), name.problem);
        QHash<QString, QList<QString>> filesOf;
        for (const RemoteTree::File &file : std::as_const(tree.files))
            filesOf[parentOf(file.relativePath)].append(file.relativePath);
        for (const RemoteTree::Left &link : std::as_const(tree.symbolicLinks)) {
            const QString name = link.nameOnServer();
            // A link's name becomes part of a path to delete, so it is checked as well; a good one
            // joins the files of its folder and goes before that folder is removed.
            if (const NameSegmentProblem problem = nameSegmentProblem(name);
                problem != NameSegmentProblem::none)
                refuse(joinedRelativePath(entry.name, link.shownPath()), problem);
            else
                filesOf[link.folder].append(joinedRelativePath(link.folder, name));
        }
        // Links count as files, and the chosen folder itself is left out of folders: three files,
        // a link and two subfolders give 4 and 2.
        plan.files += tree.files.size() + tree.symbolicLinks.size();
        plan.folders += tree.folders.size();
        // Each folder's files, then the folder itself, deepest folders first, the root last.
        QList<QString> folders = tree.folders;
        // Folders have to be empty to be removed, so the parents-first list is turned round and
        // the empty path, meaning the root, put last: “a”, “a/b” becomes “a/b”, “a”, “”.
        std::reverse(folders.begin(), folders.end());
        folders.append(QString());
        for (const QString &folder : std::as_const(folders)) {
            for (const QString &file : filesOf.value(folder))
                steps.append({joinedRemotePath(root, file), false});
            steps.append({joinedRemotePath(root, folder), true});
        }
    }
    if (!plan.refused.isEmpty()) {
        plan.error = plan.refused.size() == 1
            ? plan.refused.first().reason + u' ' + tr("Nothing was deleted.")
            : tr("%n names cannot be used safely; nothing was deleted.", int(plan.refused.size()));
        return plan;
    }
    plan.steps = std::move(steps);
    return plan;
}

RemovalOutcome removeTree(RemoteClient &client, const QList<RemovalStep> &steps,
    const std::function<void(qsizetype removed)> &onRemoved, const std::atomic<bool> &stop)
{
    qsizetype removed = 0;
    for (const RemovalStep &step : steps) {
        if (stop)
            return {removed, stoppedText()};
        try {
            resultOf(client.remove(step.remotePath, step.isFolder));
        } catch (...) {
            // The failed step is among those left: with 10 steps and 7 removed it says 3. The run
            // ends here because later steps remove the folders this entry may still be in.
            const int left = int(steps.size() - removed);
            return {removed,
                tr("Could not delete “%1”: %2 %n entries are left.", left)
                    .arg(shownName(step.remotePath), failureText(std::current_exception()))};
        }
        onRemoved(++removed);
    }
    return {removed, std::nullopt};
}

} // namespace Orvanta
