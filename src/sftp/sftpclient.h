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
class IoQueue;
class SftpClientFactory;
class SftpSession;
} // namespace Private

/// @brief The asynchronous client of one SFTP server over one SSH connection (RemoteClient
/// for SFTP). The server's key is checked against the known-hosts files before anything of
/// the login is sent; the login goes as OpenSSH's does (the agent, the key files, the
/// password, keyboard-interactive), asking the configuration's credentialPrompter for what
/// it lacks. A transfer keeps many requests in flight in both directions. SFTP has no
/// current folder of its own: the client keeps one and resolves relative paths against it.
class SFTPClient final : public RemoteClient, public std::enable_shared_from_this<SFTPClient>
{
public:
    static std::shared_ptr<SFTPClient> create(Configuration configuration);
    ~SFTPClient() override;

    const Configuration &configuration() const noexcept override { return m_configuration; }
    std::shared_ptr<RemoteClient> sibling() const override;

    QFuture<void> connect(std::function<void()> onGreeting = {},
        std::shared_ptr<TransferCancellation> cancellation = {}) override;
    QFuture<std::optional<ServerIdentity>> serverIdentity() override;
    QFuture<void> disconnect() override;
    QFuture<QList<RemoteEntry>> list(bool includeHidden = false) override;
    QFuture<void> listInBatches(EntriesCallback onEntries) override;
    QFuture<RemoteTree> walkTree(const QString &root, TreeLimits limits = {},
        FolderCallback onFolder = {}, WalkPurpose purpose = WalkPurpose::reading) override;
    QFuture<QList<RemoteEntry>> listFolder(
        const QString &path, WalkPurpose purpose = WalkPurpose::reading) override;
    /// The login's home, as the server resolves "." at login.
    QFuture<QString> startFolder() override;
    QFuture<void> changeDirectory(const QString &path) override;
    QFuture<void> makeDirectory(const QString &path) override;
    QFuture<void> remove(const QString &path, bool isDirectory) override;
    QFuture<void> rename(const QString &from, const QString &to) override;
    QFuture<void> setPermissions(const QString &path, int mode) override;
    /// The file's attributes (STAT).
    QFuture<QDateTime> modificationTime(const QString &path) override;
    /// SETSTAT with the access time set to the same moment; times from 1970 to 2106, as
    /// SFTP version 3 carries them.
    QFuture<void> setModificationTime(const QString &path, const QDateTime &time) override;
    QFuture<void> upload(const QString &localPath, const QString &remotePath,
        ProgressCallback onProgress, TransferOptions options = {}) override;
    QFuture<void> download(const QString &remotePath, const QString &localPath,
        ProgressCallback onProgress, TransferOptions options = {}) override;
    /// Always true: SFTP reads and writes at any offset.
    QFuture<bool> supportsResume() override;
    /// The check-file extension with SHA-256, where the server offers it (OpenSSH does not).
    QFuture<std::optional<QString>> contentHashMethod() override;
    QFuture<QByteArray> fileHash(const QString &path) override;
    QFuture<bool> isConnectionOpen() override;

private:
    // Engine internals below this line belong to src/sftp and may change freely.
    friend class Private::SftpClientFactory;

    SFTPClient(Configuration configuration, std::chrono::milliseconds timeout);
    /// The current session, started when there is none, and started again, once, when the
    /// server has closed it while it was idle. I/O queue only.
    Private::SftpSession &ensureSession(
        const std::function<void()> &onGreeting = {}, TransferCancellation *cancellation = nullptr);
    /// A new session in place of the one the server closed, in the folder that one was in.
    Private::SftpSession &reopenSession(
        const std::function<void()> &onGreeting, TransferCancellation *cancellation);
    void runTransfer(const std::function<void(Private::SftpSession &)> &transfer);

    const Configuration m_configuration;
    const std::chrono::milliseconds m_timeout;
    const std::shared_ptr<Private::IoQueue> m_queue;
    /// Read and written only by bodies on the I/O queue.
    std::unique_ptr<Private::SftpSession> m_session;
    /// The folder of the session the server closed while it was idle, which the next
    /// operation opens again.
    std::optional<QString> m_reopenIn;
};

} // namespace Orvanta
