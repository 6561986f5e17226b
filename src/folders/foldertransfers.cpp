#include "folders/foldertransfers.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <sys/stat.h>

#include "folders/localfolders.h"
#include "folders/localtree.h"
#include "ftp/failuretext.h"
#include "ftp/ftperror.h"
#include "ftp/ftpclient.h"
#include "transfers/transfermanager.h"

namespace Orvanta {

namespace {

QString joinedRelative(const QString &parent, const QString &name)
{
    return parent.isEmpty() ? name : parent + u'/' + name;
}

QString parentOf(const QString &relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    return slash < 0 ? QString() : relativePath.left(slash);
}

/// A listed name made safe to show: the characters that could break a line or a text.
QString shownPath(QString path)
{
    for (QChar &c : path)
        if (c == u'\0' || c == u'\r' || c == u'\n')
            c = QChar(0xFFFD);
    return path;
}

/// True when @p path is @p folder or lies inside it.
bool isInside(const QString &path, const QString &folder)
{
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == u'/');
}

bool isEnded(Transfer::Status status)
{
    return status != Transfer::Status::queued && status != Transfer::Status::transferring;
}

/// A listed link is "name -> target"; the link's own name is the part before the arrow.
QString linkName(const QString &listedName)
{
    const qsizetype arrow = listedName.indexOf(QLatin1String(" -> "));
    return arrow < 0 ? listedName : listedName.left(arrow);
}

std::optional<mode_t> localTypeOf(const QString &path)
{
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status.st_mode & S_IFMT;
}

QString localNameOf(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

} // namespace

FolderTransfers::FolderTransfers(TransferManager &transferManager, QObject *parent)
    : QObject(parent)
    , m_transferManager(transferManager)
{
    connect(&m_transferManager, &TransferManager::transferChanged, this,
        &FolderTransfers::handleTransferChanged);
}

FolderTransfers::~FolderTransfers() = default;

const TransferBatch *FolderTransfers::batch(const QUuid &id) const
{
    const qsizetype index = indexOf(id);
    return index < 0 ? nullptr : &m_batches[index];
}

const TransferBatch *FolderTransfers::batchOfTransfer(const QUuid &transferId) const
{
    const auto file = m_files.constFind(transferId);
    return file == m_files.cend() ? nullptr : batch(file->batchId);
}

QString FolderTransfers::refusalText(NameSegmentProblem problem)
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

QUuid FolderTransfers::download(
    const QString &remoteFolder, const QList<RemoteEntry> &entries, const QString &localFolder)
{
    TransferBatch batch;
    batch.kind = TransferBatch::Kind::download;
    batch.name = entries.size() == 1 ? shownPath(entries.first().name)
                                     : tr("%1 items").arg(entries.size());
    batch.remoteFolder = remoteFolder;
    const QUuid id = addBatch(batch);
    if (const auto origin = m_transferManager.client())
        runDownload(id, origin, remoteFolder, entries, localFolder);
    else
        fail(id, tr("Not connected to the server."));
    return id;
}

QUuid FolderTransfers::upload(const QStringList &localPaths, const QString &remoteFolder)
{
    TransferBatch batch;
    batch.kind = TransferBatch::Kind::upload;
    batch.name = localPaths.size() == 1 ? localNameOf(localPaths.first())
                                        : tr("%1 items").arg(localPaths.size());
    batch.remoteFolder = remoteFolder;
    const QUuid id = addBatch(batch);
    if (const auto origin = m_transferManager.client())
        runUpload(id, origin, localPaths, remoteFolder);
    else
        fail(id, tr("Not connected to the server."));
    return id;
}

QUuid FolderTransfers::prepareRemoval(const QString &remoteFolder, const QString &name)
{
    TransferBatch batch;
    batch.kind = TransferBatch::Kind::removal;
    batch.name = shownPath(name);
    batch.remoteFolder = remoteFolder;
    const QUuid id = addBatch(batch);
    const NameSegmentProblem problem = nameSegmentProblem(name);
    if (problem != NameSegmentProblem::none)
        fail(id, refusalText(problem));
    else if (const auto origin = m_transferManager.client())
        runRemovalWalk(id, origin, joinedRemotePath(remoteFolder, name));
    else
        fail(id, tr("Not connected to the server."));
    return id;
}

QCoro::Task<> FolderTransfers::runDownload(QUuid id, std::shared_ptr<FTPClient> origin,
    QString remoteFolder, QList<RemoteEntry> entries, QString localFolder)
{
    QPointer<FolderTransfers> self(this);
    const std::shared_ptr<FTPClient> client = origin->sibling();
    Plan plan;
    plan.origin = origin;
    plan.client = client;
    plan.direction = Transfer::Direction::download;
    QList<TransferBatch::LeftItem> skipped;
    QList<TransferBatch::LeftItem> refused;
    QList<QString> folders;
    QList<RemoteTree::File> files;
    for (const RemoteEntry &entry : entries) {
        if (entry.isSymbolicLink) {
            skipped.append({shownPath(entry.name), tr("Symbolic link; links are not followed")});
            continue;
        }
        if (const NameSegmentProblem problem = nameSegmentProblem(entry.name);
            problem != NameSegmentProblem::none) {
            refused.append({shownPath(entry.name), refusalText(problem)});
            continue;
        }
        if (entry.kind == RemoteEntry::Kind::file) {
            files.append({entry.name, entry.size});
            continue;
        }
        RemoteTree tree;
        try {
            tree = co_await client->walkTree(joinedRemotePath(remoteFolder, entry.name));
        } catch (...) {
            const QString failure = failureText(std::current_exception());
            if (self)
                self->fail(id, failure);
            co_return;
        }
        if (!self || !self->isActive(id))
            co_return;
        folders.append(entry.name);
        for (const QString &folder : std::as_const(tree.folders))
            folders.append(joinedRelative(entry.name, folder));
        for (const RemoteTree::File &file : std::as_const(tree.files))
            files.append({joinedRelative(entry.name, file.relativePath), file.size});
        for (const RemoteTree::Left &link : std::as_const(tree.symbolicLinks))
            skipped.append({joinedRelative(shownPath(entry.name), link.shownPath()),
                tr("Symbolic link; links are not followed")});
        for (const RemoteTree::Left &name : std::as_const(tree.refusedNames))
            refused.append({joinedRelative(shownPath(entry.name), name.shownPath()),
                refusalText(name.problem)});
    }

    // Folders first, parents before children, so that a folder in the way refuses
    // everything below it.
    QList<std::pair<QString, QString>> failedFolders;
    for (const QString &folder : std::as_const(folders)) {
        const auto below = std::find_if(failedFolders.cbegin(), failedFolders.cend(),
            [&folder](const auto &failed) { return isInside(folder, failed.first); });
        if (below != failedFolders.cend())
            continue;
        if (const std::optional<QString> problem = makeLocalFolder(localFolder, folder)) {
            failedFolders.append({folder, *problem});
            refused.append({shownPath(folder), *problem});
        }
    }
    for (const RemoteTree::File &file : std::as_const(files)) {
        const auto failedParent = std::find_if(failedFolders.cbegin(), failedFolders.cend(),
            [&file](const auto &failed) { return isInside(file.relativePath, failed.first); });
        if (failedParent != failedFolders.cend()) {
            refused.append({shownPath(file.relativePath), failedParent->second});
            continue;
        }
        const QString localPath = localFolder + u'/' + file.relativePath;
        const LocalDestination destination = localDestinationAt(localPath);
        if (destination == LocalDestination::symbolicLink) {
            refused.append({shownPath(file.relativePath),
                tr("A symbolic link is in the way; links are never followed")});
            continue;
        }
        if (destination == LocalDestination::other) {
            refused.append({shownPath(file.relativePath), tr("A folder is in the way")});
            continue;
        }
        plan.files.append({localPath, joinedRemotePath(remoteFolder, file.relativePath),
            file.size.value_or(0), destination == LocalDestination::regularFile});
    }
    changeBatch(id, [&](TransferBatch &batch) {
        batch.folderCount = folders.size();
        batch.skipped.append(skipped);
        batch.refused.append(refused);
    });
    offerPlan(id, std::move(plan));
}

QCoro::Task<> FolderTransfers::runUpload(
    QUuid id, std::shared_ptr<FTPClient> origin, QStringList localPaths, QString remoteFolder)
{
    QPointer<FolderTransfers> self(this);
    const std::shared_ptr<FTPClient> client = origin->sibling();
    struct Root
    {
        QString localPath;
        QString name;
        LocalTree tree;
    };
    QList<Root> roots;
    QList<LocalTree::File> topFiles;
    QList<TransferBatch::LeftItem> skipped;
    QList<TransferBatch::LeftItem> refused;
    QString topFolder;
    for (const QString &path : std::as_const(localPaths)) {
        const QString name = localNameOf(path);
        const std::optional<mode_t> type = localTypeOf(path);
        if (type == S_IFLNK) {
            skipped.append({name, tr("Symbolic link; links are not followed")});
        } else if (type == S_IFREG) {
            topFiles.append({path, QFileInfo(path).size()});
        } else if (type == S_IFDIR) {
            LocalTree tree = co_await QtConcurrent::run([path] { return walkLocalTree(path); });
            if (!self || !self->isActive(id))
                co_return;
            if (tree.error) {
                fail(id, *tree.error);
                co_return;
            }
            roots.append({path, name, std::move(tree)});
        } else if (type) {
            skipped.append({name, tr("Not a file or folder")});
        } else {
            refused.append({name, tr("The file no longer exists")});
        }
    }

    Plan plan;
    plan.origin = origin;
    plan.client = client;
    plan.direction = Transfer::Direction::upload;
    qsizetype folderCount = 0;
    try {
        // Names that exist in the target folder, for the dropped files.
        QSet<QString> existingTop;
        if (!topFiles.isEmpty()) {
            co_await client->changeDirectory(remoteFolder);
            const QList<RemoteEntry> listing = co_await client->list(true);
            for (const RemoteEntry &entry : listing)
                existingTop.insert(entry.name);
        }
        if (!self || !self->isActive(id))
            co_return;
        for (const LocalTree::File &file : std::as_const(topFiles)) {
            const QString name = localNameOf(file.relativePath);
            plan.files.append({file.relativePath, joinedRemotePath(remoteFolder, name), file.size,
                existingTop.contains(name)});
        }
        for (const Root &root : std::as_const(roots)) {
            const QString remoteRoot = joinedRemotePath(remoteFolder, root.name);
            // What already exists there; a folder that cannot be entered is made.
            std::optional<RemoteTree> existing;
            try {
                existing = co_await client->walkTree(remoteRoot);
            } catch (const FTPError &error) {
                if (error.errorCase() != FTPError::Case::serverError)
                    throw;
            }
            if (!self || !self->isActive(id))
                co_return;
            QSet<QString> existingFolders;
            QSet<QString> existingFiles;
            if (existing) {
                existingFolders = QSet<QString>(existing->folders.cbegin(), existing->folders.cend());
                for (const RemoteTree::File &file : std::as_const(existing->files))
                    existingFiles.insert(file.relativePath);
            } else {
                co_await client->makeDirectory(remoteRoot);
            }
            ++folderCount;
            QList<std::pair<QString, QString>> failedFolders;
            for (const QString &folder : std::as_const(root.tree.folders)) {
                ++folderCount;
                const bool below = std::any_of(failedFolders.cbegin(), failedFolders.cend(),
                    [&folder](const auto &failed) { return isInside(folder, failed.first); });
                if (below || existingFolders.contains(folder))
                    continue;
                try {
                    co_await client->makeDirectory(joinedRemotePath(remoteRoot, folder));
                } catch (const FTPError &error) {
                    failedFolders.append({folder, error.errorDescription()});
                    refused.append({joinedRelative(root.name, folder), error.errorDescription()});
                }
                if (!self || !self->isActive(id))
                    co_return;
            }
            for (const LocalTree::File &file : std::as_const(root.tree.files)) {
                const auto failedParent = std::find_if(failedFolders.cbegin(),
                    failedFolders.cend(), [&file](const auto &failed) {
                        return isInside(file.relativePath, failed.first);
                    });
                if (failedParent != failedFolders.cend()) {
                    refused.append(
                        {joinedRelative(root.name, file.relativePath), failedParent->second});
                    continue;
                }
                plan.files.append({root.localPath + u'/' + file.relativePath,
                    joinedRemotePath(remoteRoot, file.relativePath), file.size,
                    existingFiles.contains(file.relativePath)});
            }
            for (const QString &link : std::as_const(root.tree.symbolicLinks))
                skipped.append({joinedRelative(root.name, link),
                    tr("Symbolic link; links are not followed")});
            for (const QString &special : std::as_const(root.tree.specialFiles))
                skipped.append({joinedRelative(root.name, special), tr("Not a file or folder")});
        }
    } catch (...) {
        const QString failure = failureText(std::current_exception());
        if (self)
            self->fail(id, failure);
        co_return;
    }
    if (!self || !self->isActive(id))
        co_return;
    changeBatch(id, [&](TransferBatch &batch) {
        batch.folderCount = folderCount;
        batch.skipped.append(skipped);
        batch.refused.append(refused);
    });
    offerPlan(id, std::move(plan));
}

void FolderTransfers::offerPlan(const QUuid &id, Plan plan)
{
    const qsizetype conflicts = std::count_if(
        plan.files.cbegin(), plan.files.cend(), [](const PlannedFile &file) { return file.exists; });
    if (conflicts == 0) {
        queuePlan(id, plan, false);
        return;
    }
    m_plans.insert(id, std::move(plan));
    changeBatch(id, [conflicts](TransferBatch &batch) {
        batch.state = TransferBatch::State::awaitingAnswer;
        batch.conflictCount = conflicts;
    });
    Q_EMIT answerNeeded(id);
}

void FolderTransfers::resolveConflicts(const QUuid &id, TransferBatch::ConflictAnswer answer)
{
    const TransferBatch *found = batch(id);
    if (!found || found->kind == TransferBatch::Kind::removal
        || found->state != TransferBatch::State::awaitingAnswer || !m_plans.contains(id))
        return;
    const Plan plan = m_plans.take(id);
    changeBatch(id, [answer](TransferBatch &batch) { batch.conflictAnswer = answer; });
    queuePlan(id, plan, answer == TransferBatch::ConflictAnswer::replace);
}

void FolderTransfers::queuePlan(const QUuid &id, const Plan &plan, bool replaceExisting)
{
    QList<QUuid> queued;
    QList<TransferBatch::LeftItem> skipped;
    qint64 plannedBytes = 0;
    QList<Transfer> transfers;
    for (const PlannedFile &file : plan.files) {
        if (file.exists && !replaceExisting) {
            skipped.append({file.remotePath, tr("Exists already; skipped")});
            continue;
        }
        const QUrl local = QUrl::fromLocalFile(file.localPath);
        transfers.append(
            plan.direction == Transfer::Direction::download
                ? Transfer(local, file.remotePath, Transfer::Direction::download)
                : Transfer(local, file.remotePath, Transfer::Direction::upload));
        plannedBytes += file.size;
    }
    // The walk ran on a connection of its own; that one is no longer needed.
    if (plan.client)
        plan.client->disconnect();
    // Files go to the server the batch was planned for, never to a newer connection's.
    if (m_transferManager.client() != plan.origin.lock()) {
        fail(id, tr("The connection changed before the files were queued; nothing was sent."));
        return;
    }
    for (const Transfer &transfer : std::as_const(transfers)) {
        m_files.insert(transfer.id, {id, 0, Transfer::Status::queued});
        queued.append(transfer.id);
    }
    changeBatch(id, [&](TransferBatch &batch) {
        batch.state = TransferBatch::State::running;
        batch.conflictCount = 0;
        batch.skipped.append(skipped);
        batch.transferIds = queued;
        batch.plannedBytes = plannedBytes;
    });
    for (const Transfer &transfer : std::as_const(transfers))
        m_transferManager.enqueue(transfer);
    if (transfers.isEmpty())
        finish(id, TransferBatch::State::completed);
}

QCoro::Task<> FolderTransfers::runRemovalWalk(
    QUuid id, std::shared_ptr<FTPClient> origin, QString root)
{
    QPointer<FolderTransfers> self(this);
    const std::shared_ptr<FTPClient> client = origin->sibling();
    RemoteTree tree;
    try {
        tree = co_await client->walkTree(root);
    } catch (...) {
        const QString failure = failureText(std::current_exception());
        if (self)
            self->fail(id, failure);
        co_return;
    }
    if (!self || !isActive(id))
        co_return;
    QList<TransferBatch::LeftItem> refused;
    for (const RemoteTree::Left &name : std::as_const(tree.refusedNames))
        refused.append({name.shownPath(), refusalText(name.problem)});
    for (const RemoteTree::Left &link : std::as_const(tree.symbolicLinks))
        if (const NameSegmentProblem problem = nameSegmentProblem(linkName(link.name));
            problem != NameSegmentProblem::none)
            refused.append({link.shownPath(), refusalText(problem)});
    if (!refused.isEmpty()) {
        changeBatch(id, [&refused](TransferBatch &batch) { batch.refused = refused; });
        fail(id, tr("The folder holds names that cannot be deleted safely; nothing was deleted."));
        client->disconnect();
        co_return;
    }
    Plan plan;
    plan.client = client;
    plan.removalRoot = root;
    const qsizetype files = tree.files.size() + tree.symbolicLinks.size();
    const qsizetype folders = tree.folders.size();
    plan.removalTree = std::move(tree);
    m_plans.insert(id, std::move(plan));
    changeBatch(id, [files, folders](TransferBatch &batch) {
        batch.state = TransferBatch::State::awaitingAnswer;
        batch.removalFiles = files;
        batch.removalFolders = folders;
        batch.folderCount = folders;
    });
    Q_EMIT answerNeeded(id);
}

void FolderTransfers::confirmRemoval(const QUuid &id)
{
    const TransferBatch *found = batch(id);
    if (!found || found->kind != TransferBatch::Kind::removal
        || found->state != TransferBatch::State::awaitingAnswer || !m_plans.contains(id))
        return;
    changeBatch(id, [](TransferBatch &batch) { batch.state = TransferBatch::State::running; });
    runRemoval(id);
}

QCoro::Task<> FolderTransfers::runRemoval(QUuid id)
{
    QPointer<FolderTransfers> self(this);
    const Plan plan = m_plans.take(id);
    const RemoteTree &tree = plan.removalTree;
    // Each folder's files, then the folder itself, deepest folders first.
    QHash<QString, QList<QString>> filesOf;
    for (const RemoteTree::File &file : tree.files)
        filesOf[parentOf(file.relativePath)].append(file.relativePath);
    for (const RemoteTree::Left &link : tree.symbolicLinks)
        filesOf[link.folder].append(joinedRelative(link.folder, linkName(link.name)));
    QList<QString> folders = tree.folders;
    std::reverse(folders.begin(), folders.end());
    folders.append(QString());
    const qsizetype total = tree.files.size() + tree.symbolicLinks.size() + folders.size();
    qsizetype removed = 0;
    for (const QString &folder : std::as_const(folders)) {
        QList<std::pair<QString, bool>> steps;
        for (const QString &file : filesOf.value(folder))
            steps.append({file, false});
        steps.append({folder, true});
        for (const auto &[relativePath, isFolder] : std::as_const(steps)) {
            const QString path = joinedRemotePath(plan.removalRoot, relativePath);
            try {
                co_await plan.client->remove(path, isFolder);
            } catch (...) {
                const QString failure = failureText(std::current_exception());
                if (!self)
                    co_return;
                const qsizetype left = total - removed;
                self->fail(id,
                    tr("Could not delete “%1”: %2 %n entries are left.", nullptr, int(left))
                        .arg(shownPath(path), failure));
                plan.client->disconnect();
                co_return;
            }
            if (!self)
                co_return;
            ++removed;
            changeBatch(id, [removed](TransferBatch &batch) { batch.removed = removed; });
            if (!isActive(id)) {
                plan.client->disconnect();
                co_return;
            }
        }
    }
    plan.client->disconnect();
    finish(id, TransferBatch::State::completed);
}

void FolderTransfers::cancel(const QUuid &id)
{
    const TransferBatch *found = batch(id);
    if (!found || found->isFinished())
        return;
    if (const auto plan = m_plans.constFind(id); plan != m_plans.cend()) {
        if (plan->client)
            plan->client->disconnect();
        m_plans.erase(plan);
    }
    const QList<QUuid> transferIds = found->transferIds;
    finish(id, TransferBatch::State::cancelled);
    for (const QUuid &transferId : transferIds) {
        const auto file = m_files.constFind(transferId);
        if (file == m_files.cend() || isEnded(file->status))
            continue;
        Transfer transfer;
        transfer.id = transferId;
        m_transferManager.cancel(transfer);
    }
}

void FolderTransfers::clearFinished()
{
    const qsizetype removed = m_batches.removeIf([this](const TransferBatch &batch) {
        if (!batch.isFinished())
            return false;
        for (const QUuid &transferId : batch.transferIds)
            m_files.remove(transferId);
        return true;
    });
    if (removed > 0)
        Q_EMIT batchesRemoved();
}

void FolderTransfers::handleTransferChanged(int index)
{
    const Transfer &transfer = m_transferManager.transferAt(index);
    const auto file = m_files.find(transfer.id);
    if (file == m_files.end())
        return;
    const qint64 bytesDelta = transfer.bytesTransferred - file->bytes;
    const bool ends = !isEnded(file->status) && isEnded(transfer.status);
    file->bytes = transfer.bytesTransferred;
    file->status = transfer.status;
    const QUuid batchId = file->batchId;
    if (bytesDelta == 0 && !ends)
        return;
    const Transfer::Status status = transfer.status;
    changeBatch(batchId, [bytesDelta, ends, status](TransferBatch &batch) {
        batch.bytesDone += bytesDelta;
        if (ends && status == Transfer::Status::completed)
            ++batch.filesCompleted;
        else if (ends)
            ++batch.filesFailed;
    });
    const TransferBatch *owner = batch(batchId);
    if (!owner || owner->state != TransferBatch::State::running
        || owner->filesCompleted + owner->filesFailed < owner->filesTotal())
        return;
    if (owner->filesFailed == 0)
        finish(batchId, TransferBatch::State::completed);
    else
        finish(batchId, TransferBatch::State::failed,
            tr("%1 of %2 files failed").arg(owner->filesFailed).arg(owner->filesTotal()));
}

QUuid FolderTransfers::addBatch(TransferBatch batch)
{
    const QUuid id = batch.id;
    m_batches.append(std::move(batch));
    Q_EMIT batchAdded(int(m_batches.size() - 1));
    return id;
}

qsizetype FolderTransfers::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_batches.size(); ++i)
        if (m_batches[i].id == id)
            return i;
    return -1;
}

bool FolderTransfers::isActive(const QUuid &id) const
{
    const TransferBatch *found = batch(id);
    return found && !found->isFinished();
}

template<typename Change> void FolderTransfers::changeBatch(const QUuid &id, Change change)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    change(m_batches[index]);
    Q_EMIT batchChanged(int(index));
}

void FolderTransfers::finish(
    const QUuid &id, TransferBatch::State state, std::optional<QString> error)
{
    if (!isActive(id))
        return;
    changeBatch(id, [state, &error](TransferBatch &batch) {
        batch.state = state;
        batch.error = std::move(error);
    });
    Q_EMIT batchFinished(id);
}

void FolderTransfers::fail(const QUuid &id, const QString &error)
{
    if (const auto plan = m_plans.constFind(id); plan != m_plans.cend())
        m_plans.erase(plan);
    finish(id, TransferBatch::State::failed, error);
}

} // namespace Orvanta
