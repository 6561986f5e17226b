#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QList>
#include <QString>

#include "remote/remoteclient.h"

namespace Orvanta {

namespace Private {
class ClientFactory;
class IoQueue;
class Session;
} // namespace Private

/// @brief The client of one FTP server (plain, or over TLS as the configuration's security
/// asks) over one control connection. Lists with MLSD where the server offers it and LIST
/// otherwise, walks trees with CWD and those listings, resumes with REST when the server offers
/// REST STREAM.
class FTPClient final : public RemoteClient, public std::enable_shared_from_this<FTPClient>
{
public:
    /// A client of a plain FTP server.
    static std::shared_ptr<FTPClient> create(
        const QString &host, qint64 port, const QString &username, const QString &password);
    static std::shared_ptr<FTPClient> create(Configuration configuration);
    ~FTPClient() override;

    const Configuration &configuration() const noexcept override { return m_configuration; }
    std::shared_ptr<RemoteClient> sibling() const override;

    QFuture<void> connect(std::function<void()> onGreeting = {},
        std::shared_ptr<TransferCancellation> cancellation = {}) override;
    /// The certificate of a connection over TLS.
    QFuture<std::optional<ServerIdentity>> serverIdentity() override;
    QFuture<void> disconnect() override;
    /// With MLSD where FEAT offers MLST (every name comes, exact kinds and times), else with
    /// LIST: with @p includeHidden "LIST -a", plain LIST where the server refuses the option.
    QFuture<QList<RemoteEntry>> list(bool includeHidden = false) override;
    QFuture<void> listInBatches(EntriesCallback onEntries) override;
    QFuture<RemoteTree> walkTree(const QString &root, TreeLimits limits = {},
        FolderCallback onFolder = {}, WalkPurpose purpose = WalkPurpose::reading) override;
    QFuture<QList<RemoteEntry>> listFolder(
        const QString &path, WalkPurpose purpose = WalkPurpose::reading) override;
    /// Always "/": the folder a login starts in over FTP is not asked for.
    QFuture<QString> startFolder() override;
    QFuture<void> changeDirectory(const QString &path) override;
    QFuture<void> makeDirectory(const QString &path) override;
    QFuture<void> remove(const QString &path, bool isDirectory) override;
    QFuture<void> rename(const QString &from, const QString &to) override;
    /// SITE CHMOD with the permission bits of @p mode, sent in octal.
    QFuture<void> setPermissions(const QString &path, int mode) override;
    /// MDTM, where FEAT lists it.
    QFuture<QDateTime> modificationTime(const QString &path) override;
    /// MFMT, where FEAT lists it; times from year 1 to 9999.
    QFuture<void> setModificationTime(const QString &path, const QDateTime &time) override;
    QFuture<void> upload(const QString &localPath, const QString &remotePath,
        ProgressCallback onProgress, TransferOptions options = {}) override;
    QFuture<void> download(const QString &remotePath, const QString &localPath,
        ProgressCallback onProgress, TransferOptions options = {}) override;
    /// Whether the server offers REST STREAM (FEAT, asked once per connection).
    QFuture<bool> supportsResume() override;
    /// HASH with SHA-256 where FEAT offers it, else XSHA256.
    QFuture<std::optional<QString>> contentHashMethod() override;
    QFuture<QByteArray> fileHash(const QString &path) override;
    QFuture<bool> isConnectionOpen() override;

private:
    // Engine internals below this line belong to src/ftp and may change freely.
    friend class Private::ClientFactory;

    FTPClient(Configuration configuration, std::chrono::milliseconds socketTimeout);
    /// The current Session, started (connect and login) when there is none, and started
    /// again, once, when the server has closed it while it was idle (an idle timeout, a
    /// dropped socket). I/O queue only.
    Private::Session &ensureSession(
        const std::function<void()> &onGreeting = {}, TransferCancellation *cancellation = nullptr);
    /// A new Session in place of the one the server closed, in the folder that one was in.
    Private::Session &reopenSession(
        const std::function<void()> &onGreeting, TransferCancellation *cancellation);
    /// CWD on @p session, remembered for a reopened session.
    void changeDirectoryOn(Private::Session &session, const QString &path);
    /// CWD and LIST -a on @p session, as a walk lists a folder.
    QList<RemoteEntry> listFolderOn(
        Private::Session &session, const QString &path, WalkPurpose purpose);
    /// Runs an upload or download on the current Session.
    void runTransfer(const std::function<void(Private::Session &)> &transfer);

    const Configuration m_configuration;
    const std::chrono::milliseconds m_socketTimeout;
    const std::shared_ptr<Private::IoQueue> m_queue;
    /// Read and written only by bodies on the I/O queue.
    std::unique_ptr<Private::Session> m_session;
    /// The server closed the session while it was idle: the next operation opens it again.
    bool m_closedWhileIdle = false;
    /// The CWD arguments since the last absolute one: where the session is.
    QList<QString> m_folderTrail;
};

} // namespace Orvanta
