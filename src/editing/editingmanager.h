#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QUuid>

#include <QCoroTask>

#include "editing/copywatcher.h"
#include "editing/editedfile.h"
#include "remote/remoteclient.h"
#include "remote/remoteentry.h"

namespace Orvanta {

class TransferManager;
struct Transfer;

/// @brief The server's files opened in local applications. Opening one downloads it through
/// the transfer queue into a private copy (a folder of its own under PrivateCopy::root())
/// and announces the copy when it is there; from then on every save of the copy (after
/// the saves of a short while have settled) goes back through the queue to the server it
/// came from, once a fresh listing shows that the server's file is still as it was.
/// When it is not, the upload waits for answerConflict(): the copy keeps the changes
/// either way. Stopping editing removes the copy. Lives on the main thread.
class EditingManager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Orvanta::EditedFile> files READ files NOTIFY filesChanged)

public:
    /// Which application opens the copy: the desktop's default for its type, or one the
    /// user chooses.
    enum class Application { preferred, chosen };
    Q_ENUM(Application)

    explicit EditingManager(TransferManager &transfers, QObject *parent = nullptr);
    /// Removes the copies whose changes are all on the server; a copy with changes not
    /// uploaded stays where it is.
    ~EditingManager() override;
    Q_DISABLE_COPY_MOVE(EditingManager)

    QList<EditedFile> files() const;
    qsizetype count() const { return m_edits.size(); }
    const EditedFile &fileAt(qsizetype index) const { return m_edits[index].file; }
    /// The files whose copy holds saves not on the server yet.
    qsizetype changesNotUploadedCount() const;

    /// Opens the file @p entry of the folder @p directory on the transfer queue's current
    /// server. A file already being edited is not downloaded again: its copy is announced
    /// again.
    void open(const RemoteEntry &entry, const QString &directory, const QString &siteName,
        Application application);
    /// Stops following the copy and removes it with its folder.
    void stopEditing(const QUuid &id);
    /// The user's answer to conflictFound: replace the server's file with the copy, or keep
    /// the server's (the changes stay in the copy; the next save asks again).
    void answerConflict(const QUuid &id, bool replace);
    /// How long a save waits for more saves before it is uploaded (a second unless set).
    void setSaveDelay(std::chrono::milliseconds delay);

Q_SIGNALS:
    void filesChanged();
    void fileAdded(int index);
    void fileChanged(int index);
    void fileRemoved(int index);
    /// The copy of the file is on the disk, to be opened with @p application.
    void copyReady(const QUuid &id, const QString &localPath,
        Orvanta::EditingManager::Application application);
    /// The server's file changed since it was opened; the upload waits for answerConflict().
    void conflictFound(const QUuid &id);

private:
    struct Edit
    {
        EditedFile file;
        std::shared_ptr<RemoteClient> server;
        Application application = Application::preferred;
        CopyWatcher *watcher = nullptr;
        /// The queue's transfer of this file now (download or upload).
        QUuid transferId;
        /// The copy as it was when the running upload started.
        CopyWatcher::Signature uploading;
    };

    /// The server's file as a fresh listing shows it, or why it could not be listed.
    struct ServerLook
    {
        std::optional<RemoteEntry> entry;
        std::optional<QString> failure;
    };
    /// A look at the server's file, with where its edit stands once the answer came.
    struct LookedAt
    {
        qsizetype index = 0;
        ServerLook look;
    };

    qsizetype indexOf(const QUuid &id) const;
    template<typename Change> void changeFile(qsizetype index, Change change);
    void followTransfer(int transferIndex);
    void downloadFinished(qsizetype index, const Transfer &transfer);
    void uploadFinished(qsizetype index, const Transfer &transfer);
    void copySaved(const QUuid &id);
    QCoro::Task<> checkThenUpload(QUuid id);
    QCoro::Task<> rememberServerFile(QUuid id);
    void upload(qsizetype index);
    /// Nothing when the edit, or this manager, is gone by the time the server answered.
    QCoro::Task<std::optional<LookedAt>> lookAtServerFor(QUuid id);
    static QCoro::Task<ServerLook> lookAtServer(
        std::shared_ptr<RemoteClient> server, QString remotePath);

    TransferManager &m_transfers;
    QList<Edit> m_edits;
    std::chrono::milliseconds m_saveDelay {1000};
};

} // namespace Orvanta
