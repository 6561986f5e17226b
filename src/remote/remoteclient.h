#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include "remote/connectionconfiguration.h"
#include "remote/remoteentry.h"
#include "remote/remotetree.h"
#include "remote/serveridentity.h"
#include "remote/transferoptions.h"

namespace Orvanta {

class TransferCancellation;

/// @brief The asynchronous client of one server over one connection, whatever the protocol:
/// what everything above the engines uses. Cheap to create (through createRemoteClient);
/// connects on demand. Every operation runs on the client's own serial I/O queue, first in,
/// first out, and returns a QFuture that fails with an FTPError (an upload may also fail
/// with LocalReadError); the queues of different clients run in parallel. Always held by
/// std::shared_ptr: every queued body keeps its own reference to the client.
///
/// Paths are the server's own, absolute or relative to the current folder, and are sent as
/// they are given; one that the protocol cannot carry (a line break over FTP, a NUL) fails
/// with invalidArgument, sending nothing.
class RemoteClient
{
public:
    using Configuration = ConnectionConfiguration;
    /// Bytes moved so far and the total when known; called on the I/O thread.
    using ProgressCallback = std::function<void(qint64 bytes, std::optional<qint64> total)>;
    /// Entries of a listing in the order the server sent them, one batch at a time; called
    /// on the I/O thread, and the listing waits while it runs. A callback that throws ends
    /// the listing, which then fails with what it threw.
    using EntriesCallback = std::function<void(const QList<RemoteEntry> &entries)>;
    /// What one folder's listing added to a walked tree; called on the I/O thread, and the
    /// walk waits while it runs.
    using FolderCallback = std::function<void(const RemoteTree &found)>;

    virtual ~RemoteClient() = default;

    virtual const Configuration &configuration() const noexcept = 0;
    /// A new client of the same server with the same settings: its own connection and
    /// its own queue. Does no network work.
    virtual std::shared_ptr<RemoteClient> sibling() const = 0;

    /// @p onGreeting runs on the I/O thread once the server has answered this connection
    /// (at once when it is open already), before authentication: a connection opened from
    /// there reaches a server that serves one connection at a time behind this one.
    /// Cancelling @p cancellation cuts the connection while it is made and authenticates;
    /// the connect then fails with FTPError::cancelled, leaving nothing open.
    virtual QFuture<void> connect(std::function<void()> onGreeting = {},
        std::shared_ptr<TransferCancellation> cancellation = {})
        = 0;
    /// What identifies the server of the current connection: its certificate over TLS,
    /// its host key over SFTP; nothing when there is no connection or it is plain FTP.
    /// Never connects.
    virtual QFuture<std::optional<ServerIdentity>> serverIdentity() = 0;
    /// Never fails; waits behind every operation already queued.
    virtual QFuture<void> disconnect() = 0;
    /// With @p includeHidden, names starting with "." come too; without it, the server may
    /// or may not send them (callers that hide them filter).
    virtual QFuture<QList<RemoteEntry>> list(bool includeHidden = false) = 0;
    /// The listing of list() without holding it: its entries go to onEntries as they
    /// arrive, so memory does not grow with the listing. When the server's text turns out
    /// to be invalid, the entries before that stay handed on and no more follow (an FTP
    /// machine listing, MLSD, drops only the line it cannot read).
    virtual QFuture<void> listInBatches(EntriesCallback onEntries) = 0;
    /// Every folder, file, symbolic link (not followed) and refused name below the folder
    /// @p root, walked depth first, listed as @p purpose needs; the connection may be left
    /// in some folder of the tree, so a walk wants a connection of its own.
    virtual QFuture<RemoteTree> walkTree(const QString &root, TreeLimits limits = {},
        FolderCallback onFolder = {}, WalkPurpose purpose = WalkPurpose::reading)
        = 0;
    /// Every entry of the folder @p path as a walk for @p purpose lists it (hidden names
    /// too); the connection may be left in that folder. What walks over several connections
    /// use.
    virtual QFuture<QList<RemoteEntry>> listFolder(
        const QString &path, WalkPurpose purpose = WalkPurpose::reading)
        = 0;
    /// The folder a new session opens in: the login's home where the protocol names one,
    /// else "/". Connects when there is no connection yet.
    virtual QFuture<QString> startFolder() = 0;
    virtual QFuture<void> changeDirectory(const QString &path) = 0;
    virtual QFuture<void> makeDirectory(const QString &path) = 0;
    virtual QFuture<void> remove(const QString &path, bool isDirectory) = 0;
    virtual QFuture<void> rename(const QString &from, const QString &to) = 0;
    /// Sets the permission bits of @p path to @p mode (0 to 07777; another value fails with
    /// invalidArgument, sending nothing). A server that does not allow changing permissions
    /// at all (FTP without SITE CHMOD: 500, 502 or 504) fails with
    /// FTPError::permissionsRefused; a refusal for this entry (a 550 for a missing file or
    /// one the user may not change) fails as serverError with the server's reply.
    virtual QFuture<void> setPermissions(const QString &path, int mode) = 0;
    /// The modification time of the file @p path as the server gives it now, in UTC to the
    /// second. Fails with FTPError::notOffered where the server cannot give it (FTP without
    /// MDTM), and invalidResponse where its answer is not a time.
    virtual QFuture<QDateTime> modificationTime(const QString &path) = 0;
    /// Sets the modification time of the file @p path to @p time, to the second. Fails with
    /// FTPError::notOffered where the server cannot set it (FTP without MFMT), and
    /// invalidArgument, sending nothing, for a time that is not valid or that the protocol
    /// cannot carry.
    virtual QFuture<void> setModificationTime(const QString &path, const QDateTime &time) = 0;
    virtual QFuture<void> upload(const QString &localPath, const QString &remotePath,
        ProgressCallback onProgress, TransferOptions options = {})
        = 0;
    virtual QFuture<void> download(const QString &remotePath, const QString &localPath,
        ProgressCallback onProgress, TransferOptions options = {})
        = 0;
    /// Whether a transfer can continue after the bytes its destination holds (asked of the
    /// server at most once per connection).
    virtual QFuture<bool> supportsResume() = 0;
    /// How the server hashes a file for fileHash(), in words for the user ("HASH SHA-256",
    /// "XSHA256", "check-file sha256"); nothing where it offers no way. Asked of the server
    /// at most once per connection.
    virtual QFuture<std::optional<QString>> contentHashMethod() = 0;
    /// The SHA-256 digest (32 bytes) of the whole file @p path as the server computes it, so
    /// that contents compare without a download. Fails with notOffered where
    /// contentHashMethod() gives nothing, and with invalidResponse when the reply is not
    /// the hash of this file (another length, not hexadecimal, another file's name).
    virtual QFuture<QByteArray> fileHash(const QString &path) = 0;
    /// Whether the connection is open and the server has not closed it; sends nothing.
    /// A connection found closed is ended here. Every operation that finds that the server
    /// closed the connection while it was idle (an idle timeout, a dropped socket) opens it
    /// again first, once, in the folder it was in; one closed after a failure on this side
    /// fails with notConnected until disconnect().
    virtual QFuture<bool> isConnectionOpen() = 0;

    /// Ends all network work of the process for good, for every engine, when the
    /// application quits: every open engine socket is shut down so that blocked socket
    /// calls return at once, and every operation still waiting in any queue fails with
    /// notConnected without running.
    static void shutDown();
    /// Waits up to @p milliseconds for the operations running when the engines were shut
    /// down to end; whether all did.
    static bool waitForShutDown(int milliseconds);

protected:
    RemoteClient() = default;
    RemoteClient(const RemoteClient &) = delete;
    RemoteClient &operator=(const RemoteClient &) = delete;
};

} // namespace Orvanta
