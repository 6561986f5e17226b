#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QList>
#include <QString>

#include "common/certificatefingerprint.h"
#include "common/connectionsecurity.h"
#include "ftp/certificateinfo.h"
#include "ftp/remoteentry.h"
#include "ftp/remotetree.h"

namespace Orvanta {

namespace Private {
class ClientFactory;
class IoQueue;
class Session;
} // namespace Private

class TransferCancellation;

/// How FTPClient::upload and FTPClient::download run.
struct TransferOptions
{
    /// Stops the transfer when cancelled; it then fails with FTPError::cancelled.
    std::shared_ptr<TransferCancellation> cancellation;
    /// Where a download keeps its bytes until the server confirms them. The file is
    /// kept when the download fails (not when it is cancelled, nor once the engine is
    /// shut down), and a later download into it continues after the
    /// bytes it holds (REST) when the server offers REST STREAM, or else starts over.
    /// Empty: a temporary file of the engine's own, removed on failure.
    QString partialPath;
    /// The destination's bytes are kept and the transfer continues after them (REST):
    /// a download appends to the local file in place, an upload sends the rest of the
    /// local file after the size the server gives. Fails, changing nothing, when the
    /// server does not offer REST STREAM or the destination is longer than the source;
    /// a destination as long as the source is left as it is.
    bool continueDestination = false;
};

/// @brief The asynchronous client of one FTP server over one control connection. Cheap to
/// create; connects on demand. Every operation runs on the client's own serial I/O queue,
/// first in, first out, and returns a QFuture that fails with an FTPError (an upload may
/// also fail with LocalReadError); the queues of different clients run in parallel. Always
/// held by std::shared_ptr: every queued body keeps its own reference to the client.
class FTPClient final : public std::enable_shared_from_this<FTPClient>
{
public:
    struct Configuration
    {
        QString host;
        qint64 port = 21;
        QString username;
        QString password;
        ConnectionSecurity security = ConnectionSecurity::plain;
        /// A PEM file of authorities (or a certificate) to trust besides the system's.
        QString extraAuthoritiesFile;
        /// The one certificate to accept, instead of the authorities and the host name.
        std::optional<CertificateFingerprint> pinnedCertificate;
    };

    /// Bytes moved so far and the total when known; called on the I/O thread.
    using ProgressCallback = std::function<void(qint64 bytes, std::optional<qint64> total)>;
    /// Entries of a listing in the order of its lines, one batch at a time; called on the
    /// I/O thread, and the listing waits while it runs. A callback that throws ends the
    /// listing, which then fails with what it threw.
    using EntriesCallback = std::function<void(const QList<RemoteEntry> &entries)>;
    /// What one folder's listing added to a walked tree; called on the I/O thread, and the
    /// walk waits while it runs.
    using FolderCallback = std::function<void(const RemoteTree &found)>;

    using TransferOptions = ::Orvanta::TransferOptions;

    /// A client of a plain FTP server.
    static std::shared_ptr<FTPClient> create(
        const QString &host, qint64 port, const QString &username, const QString &password);
    static std::shared_ptr<FTPClient> create(Configuration configuration);
    ~FTPClient();

    FTPClient(const FTPClient &) = delete;
    FTPClient &operator=(const FTPClient &) = delete;

    const Configuration &configuration() const noexcept { return m_configuration; }
    /// A new client of the same server with the same settings: its own connection and
    /// its own queue. Does no network work.
    std::shared_ptr<FTPClient> sibling() const;

    /// @p onGreeting runs on the I/O thread once the server has greeted this connection
    /// (at once when it is open already), before the login: a connection opened from there
    /// reaches a server that serves one connection at a time behind this one.
    QFuture<void> connect(std::function<void()> onGreeting = {});
    /// The certificate the current connection is encrypted with; nothing when there is no
    /// connection or it is plain FTP. Never connects.
    QFuture<std::optional<CertificateInfo>> serverCertificate();
    /// Never fails; waits behind every operation already queued.
    QFuture<void> disconnect();
    /// With @p includeHidden, lists with "LIST -a" so that names starting with "." come
    /// too; a server that refuses the option gets plain LIST.
    QFuture<QList<RemoteEntry>> list(bool includeHidden = false);
    /// The listing of list() without holding it: its entries go to onEntries as their lines
    /// arrive, so memory does not grow with the listing. When the text turns out not to be
    /// valid UTF-8, the entries before that stay handed on and no more follow.
    QFuture<void> listInBatches(EntriesCallback onEntries);
    /// Every folder, file, symbolic link (not followed) and refused name below the folder
    /// @p root, walked depth first with CWD and LIST; the connection is left in some folder
    /// of the tree, so a walk wants a connection of its own.
    QFuture<RemoteTree> walkTree(
        const QString &root, TreeLimits limits = {}, FolderCallback onFolder = {});
    QFuture<void> changeDirectory(const QString &path);
    QFuture<void> makeDirectory(const QString &path);
    QFuture<void> remove(const QString &path, bool isDirectory);
    QFuture<void> rename(const QString &from, const QString &to);
    QFuture<void> upload(const QString &localPath, const QString &remotePath,
        ProgressCallback onProgress, TransferOptions options = {});
    QFuture<void> download(const QString &remotePath, const QString &localPath,
        ProgressCallback onProgress, TransferOptions options = {});
    /// Whether the server offers REST STREAM, so that a transfer can continue after the
    /// bytes its destination holds (FEAT, asked once per connection).
    QFuture<bool> supportsResume();
    /// Whether the connection is open and the server has not closed it; sends nothing.
    /// A connection found closed is ended here, so the next operation fails with
    /// notConnected until disconnect().
    QFuture<bool> isConnectionOpen();

    /// Ends all network work of the process for good, when the application quits: every
    /// open engine socket is shut down so that blocked socket calls return at once, and
    /// every operation still waiting in any queue fails with notConnected without running.
    static void shutDown();

private:
    // Engine internals below this line belong to src/ftp and may change freely.
    friend class Private::ClientFactory;

    FTPClient(Configuration configuration, std::chrono::milliseconds socketTimeout);
    /// The current Session, started (connect and login) when there is none. Fails with
    /// connectionClosed, sending nothing, when the server has closed it meanwhile. I/O
    /// queue only.
    Private::Session &ensureSession(const std::function<void()> &onGreeting = {});
    /// Runs an upload or download on the current Session.
    void runTransfer(const std::function<void(Private::Session &)> &transfer);

    const Configuration m_configuration;
    const std::chrono::milliseconds m_socketTimeout;
    const std::shared_ptr<Private::IoQueue> m_queue;
    /// Read and written only by bodies on the I/O queue.
    std::unique_ptr<Private::Session> m_session;
};

} // namespace Orvanta
