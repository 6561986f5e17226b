/*
 * Carries a server file through download, local editing and upload. open() queues a download;
 * followTransfer() hears of its end and downloadFinished() starts a CopyWatcher. Each settled save
 * goes through copySaved() and checkThenUpload() to upload(), whose end leads to
 * rememberServerFile(), which records the server's new state and starts over if the copy was saved
 * meanwhile. All steps share m_edits. An index into it holds only until an edit is removed, so
 * whatever waits keeps the edit's id and looks the index up again.
 */
#include "editing/editingmanager.h"

#include <algorithm>

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <QCoroFuture>

#include "editing/privatecopy.h"
#include "remote/failuretext.h"
#include "transfers/transfer.h"
#include "transfers/transfermanager.h"

namespace Orvanta {

namespace {

// The root folder already ends in a slash: "/" and "a.txt" give "/a.txt", while "/srv" and "a.txt"
// give "/srv/a.txt".
QString joined(const QString &directory, const QString &name)
{
    return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
}

// "/srv/a.txt" gives "/srv", "/a.txt" gives "/", and a bare "a.txt" gives ".", the folder the
// server starts in.
QString folderOf(const QString &remotePath)
{
    const qsizetype slash = remotePath.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : remotePath.left(slash);
}

QString copyFolderOf(const EditedFile &file)
{
    return QFileInfo(file.localPath).absolutePath();
}

} // namespace

EditingManager::EditingManager(TransferManager &transfers, QObject *parent)
    : QObject(parent)
    , m_transfers(transfers)
{
    connect(&m_transfers, &TransferManager::transferChanged, this, &EditingManager::followTransfer);
}

EditingManager::~EditingManager()
{
    for (const Edit &edit : std::as_const(m_edits)) {
        // A copy whose upload failed stays on the disk: the flag is set by a save and cleared only
        // in rememberServerFile(), after an upload completed.
        if (!edit.file.changesNotUploaded)
            PrivateCopy::removeFolder(copyFolderOf(edit.file));
    }
}

QList<EditedFile> EditingManager::files() const
{
    QList<EditedFile> files;
    files.reserve(m_edits.size());
    for (const Edit &edit : m_edits)
        files.append(edit.file);
    return files;
}

qsizetype EditingManager::changesNotUploadedCount() const
{
    return std::count_if(m_edits.cbegin(), m_edits.cend(),
        [](const Edit &edit) { return edit.file.changesNotUploaded; });
}

void EditingManager::setSaveDelay(std::chrono::milliseconds delay)
{
    m_saveDelay = delay;
    // Copies downloaded later take m_saveDelay when their watcher is made; those already watched
    // have to be told here.
    for (Edit &edit : m_edits) {
        if (edit.watcher)
            edit.watcher->setDelay(delay);
    }
}

qsizetype EditingManager::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_edits.size(); ++i) {
        if (m_edits[i].file.id == id)
            return i;
    }
    return -1;
}

// Applies the change and signals only when a field really differs. A second save of a file already
// marked as changed, for example, emits nothing.
template<typename Change> void EditingManager::changeFile(qsizetype index, Change change)
{
    EditedFile before = m_edits[index].file;
    change(m_edits[index].file);
    if (m_edits[index].file == before)
        return;
    Q_EMIT fileChanged(int(index));
    Q_EMIT filesChanged();
}

void EditingManager::open(const RemoteEntry &entry, const QString &directory,
    const QString &siteName, Application application)
{
    const std::shared_ptr<RemoteClient> &server = m_transfers.client();
    const QString remotePath = joined(directory, entry.nameOnServer());
    for (qsizetype i = 0; i < m_edits.size(); ++i) {
        Edit &edit = m_edits[i];
        // The server is compared by pointer, so the same path reached through another client
        // object is an edit of its own.
        if (edit.server != server || edit.file.remotePath != remotePath)
            continue;
        // Stored even while the download still runs, because downloadFinished() announces the copy
        // with the application chosen last.
        edit.application = application;
        if (edit.file.state != EditedFile::State::downloading
            && edit.file.state != EditedFile::State::failed) {
            Q_EMIT copyReady(edit.file.id, edit.file.localPath, application);
            return;
        }
        if (edit.file.state == EditedFile::State::downloading)
            return;
        // A copy that never arrived is tried anew.
        stopEditing(edit.file.id);
        break;
    }

    Edit edit;
    edit.server = server;
    edit.application = application;
    edit.file.remotePath = remotePath;
    edit.file.siteName = siteName;
    // Size and time from the listing are the baseline that checkThenUpload() compares with before
    // the first upload.
    edit.file.serverSize = entry.size;
    edit.file.serverModified = entry.modified;
    QString error;
    const std::optional<QString> folder = PrivateCopy::makeFolder(&error);
    if (!server || !folder) {
        // The failed edit is still added to the list below, so that the reason can be shown; it
        // has no transfer.
        edit.file.state = EditedFile::State::failed;
        edit.file.error = server ? tr("Could not make a private folder for the copy: %1").arg(error)
                                 : tr("Not connected to a server.");
    } else {
        edit.file.localPath = *folder + u'/' + PrivateCopy::localName(entry.nameOnServer());
        Transfer download(
            QUrl::fromLocalFile(edit.file.localPath), remotePath, Transfer::Direction::download);
        download.siteName = siteName;
        edit.transferId = download.id;
        // In the list before the transfer is queued, so that followTransfer() finds the edit
        // however early the first change arrives.
        m_edits.append(edit);
        Q_EMIT fileAdded(int(m_edits.size() - 1));
        Q_EMIT filesChanged();
        m_transfers.enqueue(download, server);
        return;
    }
    m_edits.append(edit);
    Q_EMIT fileAdded(int(m_edits.size() - 1));
    Q_EMIT filesChanged();
}

void EditingManager::stopEditing(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    // Taken out of the list before the transfer is cancelled, so that followTransfer() no longer
    // finds the edit, and a server check still waiting ends when its id is gone. Deleting the
    // watcher also drops a save whose delay is running.
    Edit edit = m_edits.takeAt(index);
    delete edit.watcher;
    if (!edit.transferId.isNull())
        m_transfers.cancel(edit.transferId);
    if (!edit.file.localPath.isEmpty())
        PrivateCopy::removeFolder(copyFolderOf(edit.file));
    Q_EMIT fileRemoved(int(index));
    Q_EMIT filesChanged();
}

void EditingManager::followTransfer(int transferIndex)
{
    const Transfer &transfer = m_transfers.transferAt(transferIndex);
    if (!transfer.isFinished())
        return;
    for (qsizetype i = 0; i < m_edits.size(); ++i) {
        if (m_edits[i].transferId != transfer.id)
            continue;
        // Cleared before the result is handled: a further change of the same transfer then matches
        // no edit and is not handled twice.
        m_edits[i].transferId = QUuid();
        if (transfer.direction == Transfer::Direction::download)
            downloadFinished(i, transfer);
        else
            uploadFinished(i, transfer);
        return;
    }
}

void EditingManager::downloadFinished(qsizetype index, const Transfer &transfer)
{
    Edit &edit = m_edits[index];
    if (transfer.status != Transfer::Status::completed) {
        changeFile(index, [&transfer](EditedFile &file) {
            file.state = EditedFile::State::failed;
            // A transfer that ended without an error of its own gives its status text as the
            // reason.
            file.error = transfer.error ? transfer.failureReason() : transfer.statusText();
        });
        return;
    }
    if (!PrivateCopy::makePrivate(edit.file.localPath)) {
        changeFile(index, [](EditedFile &file) {
            file.state = EditedFile::State::failed;
            file.error = tr("Could not make the copy private.");
        });
        return;
    }
    // Made after the permissions are set, because changing them alters the file's change time.
    // That time is part of the watcher's signature, and the change would otherwise look like a
    // save.
    edit.watcher = new CopyWatcher(edit.file.localPath, m_saveDelay, this);
    const QUuid id = edit.file.id;
    // Captures the id rather than the index, which shifts when an edit further up is removed.
    connect(edit.watcher, &CopyWatcher::saved, this, [this, id] { copySaved(id); });
    changeFile(index, [](EditedFile &file) { file.state = EditedFile::State::editing; });
    Q_EMIT copyReady(id, edit.file.localPath, edit.application);
}

void EditingManager::copySaved(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    const EditedFile::State before = m_edits[index].file.state;
    changeFile(index, [](EditedFile &file) {
        file.changesNotUploaded = true;
        // A save during an upload or a question goes up once that one is done.
        if (file.state != EditedFile::State::uploading && file.state != EditedFile::State::conflict)
            file.state = EditedFile::State::changed;
    });
    // In the changed state a check is already under way, and its upload will take the copy as it
    // is by then. After a failure or a kept server file, a new save starts a fresh check.
    if (before != EditedFile::State::uploading && before != EditedFile::State::conflict
        && before != EditedFile::State::changed)
        checkThenUpload(id);
}

QCoro::Task<> EditingManager::checkThenUpload(QUuid id)
{
    const std::optional<LookedAt> looked = co_await lookAtServerFor(id);
    if (!looked)
        co_return;
    const qsizetype now = looked->index;
    const ServerLook &look = looked->look;
    if (look.failure) {
        // The changes stay marked as not uploaded, so the next save tries again.
        changeFile(now, [&look](EditedFile &file) {
            file.state = EditedFile::State::failed;
            file.error = tr("Could not check the file on the server: %1").arg(*look.failure);
        });
        co_return;
    }
    const EditedFile &file = m_edits[now].file;
    // A file missing from the listing counts as changed too. If the baseline is 120 bytes and the
    // listing shows 125, the upload waits for an answer.
    const bool unchanged = look.entry && look.entry->size == file.serverSize
        && look.entry->modified == file.serverModified;
    if (!unchanged) {
        // The state is set before the signal, because answerConflict() ignores an edit that is not
        // in conflict; a listener may thus answer at once.
        changeFile(now, [](EditedFile &changed) { changed.state = EditedFile::State::conflict; });
        Q_EMIT conflictFound(id);
        co_return;
    }
    upload(now);
}

void EditingManager::answerConflict(const QUuid &id, bool replace)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_edits[index].file.state != EditedFile::State::conflict)
        return;
    // Replacing uploads without another look at the server; the user has already decided.
    if (replace) {
        upload(index);
        return;
    }
    // The baseline is left as it was, so the next save finds the same difference and asks again.
    changeFile(index, [](EditedFile &file) { file.state = EditedFile::State::keptServerFile; });
}

void EditingManager::upload(qsizetype index)
{
    Edit &edit = m_edits[index];
    // Taken before the transfer is queued. A save made while the upload runs then differs from
    // this signature, and rememberServerFile() notices it.
    edit.uploading = CopyWatcher::signatureOf(edit.file.localPath);
    Transfer transfer(QUrl::fromLocalFile(edit.file.localPath), edit.file.remotePath,
        Transfer::Direction::upload);
    transfer.siteName = edit.file.siteName;
    edit.transferId = transfer.id;
    changeFile(index, [](EditedFile &file) { file.state = EditedFile::State::uploading; });
    m_transfers.enqueue(transfer, edit.server);
}

void EditingManager::uploadFinished(qsizetype index, const Transfer &transfer)
{
    if (transfer.status != Transfer::Status::completed) {
        changeFile(index, [&transfer](EditedFile &file) {
            file.state = EditedFile::State::failed;
            file.error = transfer.error ? transfer.failureReason() : transfer.statusText();
        });
        return;
    }
    // Until the look at the server ends the state stays uploading, so copySaved() only marks saves
    // made in between.
    rememberServerFile(m_edits[index].file.id);
}

QCoro::Task<> EditingManager::rememberServerFile(QUuid id)
{
    const std::optional<LookedAt> looked = co_await lookAtServerFor(id);
    if (!looked)
        co_return;
    const qsizetype now = looked->index;
    const ServerLook &look = looked->look;
    Edit &edit = m_edits[now];
    // If the copy had 100 bytes when the upload began and has 130 now, it was saved since, and
    // what the server holds is already out of date.
    const bool savedSince = CopyWatcher::signatureOf(edit.file.localPath) != edit.uploading;
    changeFile(now, [&look, savedSince](EditedFile &file) {
        // Our own upload is the server's file now.
        if (look.entry) {
            file.serverSize = look.entry->size;
            file.serverModified = look.entry->modified;
        }
        file.changesNotUploaded = savedSince;
        // A failed look outranks a later save: without a fresh baseline the next check would
        // compare with the file from before our upload.
        file.state = look.failure ? EditedFile::State::failed
            : savedSince          ? EditedFile::State::changed
                                  : EditedFile::State::editing;
        if (look.failure)
            file.error = tr("Uploaded, but could not read the file back from the server: %1")
                             .arg(*look.failure);
    });
    // copySaved() starts no check during an upload, so the save made meanwhile is sent on from
    // here.
    if (savedSince && !look.failure)
        checkThenUpload(id);
}

QCoro::Task<std::optional<EditingManager::LookedAt>> EditingManager::lookAtServerFor(QUuid id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        co_return std::nullopt;
    // The manager may be destroyed while the server is answering, so no member may be touched
    // before this pointer is tested.
    QPointer<EditingManager> self(this);
    ServerLook look = co_await lookAtServer(m_edits[index].server, m_edits[index].file.remotePath);
    if (!self)
        co_return std::nullopt;
    // Looked up again because the list can change during the wait: index 2 becomes 1 when an edit
    // above it is stopped.
    const qsizetype now = indexOf(id);
    if (now < 0)
        co_return std::nullopt;
    co_return LookedAt {now, std::move(look)};
}

// Static, with its parameters taken by value: the coroutine owns what it needs and can finish even
// when the edit or the manager is gone.
QCoro::Task<EditingManager::ServerLook> EditingManager::lookAtServer(
    std::shared_ptr<RemoteClient> server, QString remotePath)
{
    const std::shared_ptr<RemoteClient> client = server->sibling();
    const QString name = remotePath.section(u'/', -1);
    ServerLook look;
    try {
        co_await client->connect();
        co_await client->changeDirectory(folderOf(remotePath));
        const QList<RemoteEntry> entries = co_await client->list(true);
        for (const RemoteEntry &entry : entries) {
            // A folder of the same name does not match. The entry then stays empty, which
            // checkThenUpload() treats as a conflict.
            if (entry.kind == RemoteEntry::Kind::file && entry.nameOnServer() == name) {
                look.entry = entry;
                break;
            }
        }
    } catch (...) {
        // Every exception becomes a text here, so callers test the failure field and the
        // disconnect below is reached either way.
        look.failure = failureText(std::current_exception());
    }
    client->disconnect();
    co_return look;
}

} // namespace Orvanta
