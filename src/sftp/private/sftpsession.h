#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QDateTime>
#include <QList>
#include <QString>

#include "remote/remoteclient.h"
#include "remote/remoteentry.h"
#include "remote/remotetree.h"
#include "sftp/private/sftpchannel.h"
#include "sftp/private/sftplog.h"
#include "sftp/private/sftpwire.h"
#include "sftp/private/sshconnection.h"

namespace Orvanta::Private {

/// @brief One logged-in SFTP connection and every operation on it. Blocking and not
/// thread-safe: used on one I/O queue only. SFTP has no current folder, so the session keeps
/// one and resolves relative paths against it.
///
/// After a failure of the channel (a timeout, a cut connection, a packet it cannot read) the
/// connection is closed and every later operation fails with notConnected, so a reply that
/// arrives late is never taken for the answer to another request.
class SftpSession final
{
public:
    using EntriesCallback = std::function<void(const QList<RemoteEntry> &entries)>;
    using ProgressCallback = RemoteClient::ProgressCallback;

    /// Requests kept in flight by a transfer, and the bytes each asks for or carries.
    static constexpr int requestsInFlight = 64;
    static constexpr quint32 blockSize = 32 * 1024;
    /// What one read of a download asks for: a server that sends less in one reply (OpenSSH's
    /// sends up to 255 KiB) is asked again for the rest.
    static constexpr quint32 readSize = 64 * 1024;
    /// Reads of one folder kept in flight by a listing.
    static constexpr int folderReadsInFlight = 8;
    /// More entries than this end a listing with "Listing too large".
    static constexpr qsizetype maximumListingEntries = 2000000;

    /// Connects, checks the host key, logs in and starts SFTP; throws FTPError.
    /// @p onGreeting runs once the server's key is trusted, before the login.
    explicit SftpSession(const SshSettings &settings, const std::function<void()> &onGreeting = {});
    ~SftpSession();

    SftpSession(const SftpSession &) = delete;
    SftpSession &operator=(const SftpSession &) = delete;

    bool isOpen() const noexcept { return m_connection != nullptr; }
    const HostKeyIdentity &hostKey() const { return m_hostKey; }
    const QString &hostKeyFile() const { return m_hostKeyFile; }
    /// The host and port reached, after ~/.ssh/config.
    const QString &host() const { return m_host; }
    qint64 port() const { return m_port; }
    /// The socket under the connection; -1 once closed.
    int descriptor() const noexcept;
    const QString &currentPath() const noexcept { return m_currentPath; }
    /// The folder the server gave as the login's home; "/" when it gave no absolute one.
    const QString &homePath() const noexcept { return m_homePath; }
    /// @p path made absolute against the current folder.
    QString absolutePath(const QString &path) const;

    void changeDirectory(const QString &path);
    /// The current folder's entries; names starting with "." only with @p includeHidden.
    /// "." and ".." never come. Links are flagged and not followed.
    QList<RemoteEntry> list(bool includeHidden = false);
    /// One folder's entries a batch at a time, as the server sends them; hidden names too
    /// with @p includeHidden.
    void listFolder(const QString &path, bool includeHidden, const EntriesCallback &onEntries);
    void makeDirectory(const QString &path);
    void remove(const QString &path, bool isDirectory);
    void rename(const QString &from, const QString &to);
    /// SETSTAT with the permissions alone, nothing else of the file touched.
    void setPermissions(const QString &path, quint32 mode);
    /// The file's modification time (a link followed); the server's refusal for a file it
    /// does not have, invalidResponse when it gives no time.
    QDateTime modificationTime(const QString &path);
    /// SETSTAT with the access and modification times both @p secondsSince1970, nothing
    /// else of the file touched.
    void setModificationTime(const QString &path, quint32 secondsSince1970);
    /// The file's attributes (a link followed); nothing when the server has no such file.
    std::optional<SftpAttributes> attributes(const QString &path);
    void upload(const QString &localPath, const QString &remotePath,
        const ProgressCallback &onProgress, const TransferOptions &options);
    void download(const QString &remotePath, const QString &localPath,
        const ProgressCallback &onProgress, const TransferOptions &options);
    /// "check-file sha256" where the server offers the check-file extension with SHA-256
    /// (or names no algorithms); nothing otherwise.
    std::optional<QString> contentHashMethod() const;
    /// The SHA-256 digest of the whole file @p path by the check-file extension: throws
    /// notOffered where it is not offered, invalidResponse for a reply that is
    /// not one SHA-256 digest.
    QByteArray fileHash(const QString &path);
    /// True when the server has closed this idle connection; a closed one is ended here.
    bool peerHasClosed();
    void close() noexcept;

private:
    /// Sends one request and waits for its reply; the reply's body after its id.
    QByteArray call(const SftpWriter &request, quint32 id);
    /// A STATUS reply that must be OK, or the server's words for @p path.
    void expectOk(const QByteArray &reply, const QString &path);
    QByteArray openHandle(const QString &path, quint32 flags);
    QByteArray openFolder(const QString &path);
    /// Closes a handle when the connection still works; never fails.
    void closeHandle(const QByteArray &handle) noexcept;
    /// Reads and drops the replies still owed after a transfer failed, so that the
    /// connection stays in step; closes it when they do not come.
    void drain(size_t replies) noexcept;
    QString realPath(const QString &path);
    /// The reply's body after checking that it is of @p type, or the server's refusal.
    SftpReader replyOf(const QByteArray &reply, quint8 type, const QString &path);
    /// Ends the connection after a failure of the channel, with the failure in words.
    [[noreturn]] void fail(const SftpChannel::Failure &failure, const QString &prefix = {});
    void startSftp();
    /// The name and data pairs after the version in the server's VERSION reply.
    void readExtensions(SftpReader &reader);

    std::unique_ptr<SshConnection> m_connection;
    std::unique_ptr<SftpChannel> m_channel;
    SftpLog m_log;
    HostKeyIdentity m_hostKey;
    QString m_hostKeyFile;
    QString m_host;
    qint64 m_port = 22;
    QString m_currentPath;
    QString m_homePath;
    /// The extensions the server named in its VERSION reply, with their data.
    QHash<QByteArray, QByteArray> m_extensions;
};

} // namespace Orvanta::Private
