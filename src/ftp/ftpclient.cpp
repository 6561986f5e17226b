/*
 * Runs each operation of an FTP client as a body on the client's I/O queue and hands back a future
 * for it. Most bodies check their arguments, then get the connection from ensureSession, which
 * opens it on first use and replaces one that the server closed while idle. To make that
 * replacement unnoticed, the client records its folder changes in m_folderTrail and replays them
 * on the new session. The session, the trail and the m_closedWhileIdle flag have no lock here:
 * operations touch them only inside queue bodies, which must therefore not overlap.
 */
#include "ftp/ftpclient.h"

#include <utility>

#include "ftp/private/commandargument.h"
#include "ftp/private/connection.h"
#include "ftp/private/session.h"
#include "remote/engine/ioqueue.h"

namespace Orvanta {

using Private::checkArgument;
using Private::runOnIoQueue;

namespace {

QLatin1String pathRole()
{
    return QLatin1String("path");
}

} // namespace

std::shared_ptr<FTPClient> FTPClient::create(
    const QString &host, qint64 port, const QString &username, const QString &password)
{
    Configuration configuration;
    configuration.host = host;
    configuration.port = port;
    configuration.username = username;
    configuration.password = password;
    return create(std::move(configuration));
}

std::shared_ptr<FTPClient> FTPClient::create(Configuration configuration)
{
    // Operations call shared_from_this(), which needs an owning shared_ptr, so a client has to be
    // held by one from the start.
    return std::shared_ptr<FTPClient>(
        new FTPClient(std::move(configuration), Private::defaultSocketTimeout));
}

FTPClient::FTPClient(Configuration configuration, std::chrono::milliseconds socketTimeout)
    : m_configuration(std::move(configuration))
    , m_socketTimeout(socketTimeout)
    , m_queue(Private::IoQueue::create())
{ }

std::shared_ptr<RemoteClient> FTPClient::sibling() const
{
    // Shares only the settings: the new client has its own queue and no session yet, so it can
    // work alongside this one. The current folder is not carried over.
    return std::shared_ptr<FTPClient>(new FTPClient(m_configuration, m_socketTimeout));
}

FTPClient::~FTPClient()
{
    // No body can still be waiting at this point, as each holds a reference that would have kept
    // the client alive. The last reference may be the one a body held.
    m_queue->release();
}

Private::Session &FTPClient::ensureSession(
    const std::function<void()> &onGreeting, TransferCancellation *cancellation)
{
    // Asks the peer only when the session still counts as open; a session that ended in another
    // way is handed back as it is, without a reconnect.
    if (m_session && m_session->isOpen() && m_session->peerHasClosed())
        m_closedWhileIdle = true;
    // Must come before the test for a missing session. After a failed reopening m_session is null
    // but the flag is still set; taking the other branch would log in afresh and drop the trail,
    // and relative paths would then mean another folder.
    if (m_closedWhileIdle)
        return reopenSession(onGreeting, cancellation);
    if (!m_session) {
        m_session = std::make_unique<Private::Session>(
            m_configuration, m_socketTimeout, onGreeting, cancellation);
        // A first session begins in the server's start folder, so entries from an earlier
        // connection must not be replayed on top of it.
        m_folderTrail.clear();
        return *m_session;
    }
    // The greeting belongs to a connection that is already up, so the callback is run at once and
    // a caller waiting for it is not left hanging.
    if (onGreeting)
        onGreeting();
    return *m_session;
}

// Nothing was sent on the connection since its last answer, so nothing is lost by opening
// another: the operation goes on there, in the folder the old one was in.
Private::Session &FTPClient::reopenSession(
    const std::function<void()> &onGreeting, TransferCancellation *cancellation)
{
    m_session.reset();
    // A failed attempt leaves the next operation to try again, never to open a session
    // elsewhere than in that folder.
    try {
        m_session = std::make_unique<Private::Session>(
            m_configuration, m_socketTimeout, onGreeting, cancellation);
    } catch (const FTPError &error) {
        throw FTPError::reconnectFailed(error);
    }
    // Cleared only once a new session exists. If the constructor throws, the flag stays set and
    // the next operation comes back here with the trail untouched.
    m_closedWhileIdle = false;
    try {
        // Replayed in order, since a relative entry depends on those before it. Calls the session
        // directly, because changeDirectoryOn would append to the list being read.
        for (const QString &folder : std::as_const(m_folderTrail))
            m_session->changeDirectory(folder);
    } catch (const FTPError &) {
        // Never left in another folder than the one relative paths mean.
        m_session->quit();
        throw;
    }
    return *m_session;
}

void FTPClient::changeDirectoryOn(Private::Session &session, const QString &path)
{
    // Goes first so that a refused change throws before the trail is touched, and the trail lists
    // only folders that were really entered.
    session.changeDirectory(path);
    // An absolute path makes earlier steps irrelevant. Entering "a", "b", "/x" and "y" leaves the
    // trail "/x", "y"; without an absolute path it is replayed from the start folder.
    if (path.startsWith(u'/'))
        m_folderTrail.clear();
    m_folderTrail.append(path);
}

// Every body holds its own reference to the client, so the client outlives the body even
// when every other reference is released while the body waits in the queue. Arguments are
// checked before the body touches the connection, so a refused argument sends nothing.

QFuture<void> FTPClient::connect(
    std::function<void()> onGreeting, std::shared_ptr<TransferCancellation> cancellation)
{
    // The body owns the cancellation through its captured shared_ptr, so the plain pointer passed
    // on stays valid while the connection is being opened.
    return runOnIoQueue(*m_queue,
        [self = shared_from_this(), onGreeting = std::move(onGreeting),
            cancellation = std::move(cancellation)] {
            self->ensureSession(onGreeting, cancellation.get());
        });
}

QFuture<std::optional<ServerIdentity>> FTPClient::serverIdentity()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        std::optional<ServerIdentity> identity;
        // Reads the present session without opening one, so the answer is empty before connecting
        // as well as when the session has no certificate to show.
        if (self->m_session) {
            if (std::optional<CertificateInfo> certificate = self->m_session->serverCertificate())
                identity = std::move(*certificate);
        }
        return identity;
    });
}

QFuture<void> FTPClient::disconnect()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        if (self->m_session) {
            self->m_session->quit();
            self->m_session.reset();
        }
        // Without this, a connection found closed earlier would be reopened in its old folder.
        // Cleared, the next operation takes the path of a first connection, which also empties the
        // trail.
        self->m_closedWhileIdle = false;
    });
}

QFuture<QList<RemoteEntry>> FTPClient::list(bool includeHidden)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), includeHidden] {
        return self->ensureSession().list(includeHidden);
    });
}

QFuture<void> FTPClient::listInBatches(EntriesCallback onEntries)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), onEntries = std::move(onEntries)] {
        self->ensureSession().listInBatches(onEntries);
    });
}

QFuture<RemoteTree> FTPClient::walkTree(
    const QString &root, TreeLimits limits, FolderCallback onFolder, WalkPurpose purpose)
{
    // The whole walk is one body, so operations queued behind it wait until it ends. It holds one
    // session throughout: a connection lost midway is not replaced, and the failure ends the walk.
    return runOnIoQueue(*m_queue,
        [self = shared_from_this(), root, limits, onFolder = std::move(onFolder), purpose] {
            checkArgument(QLatin1String("CWD"), pathRole(), root);
            // The walk leaves the connection in some folder of the tree.
            Private::Session &session = self->ensureSession();
            return walkRemoteTree(
                root, limits,
                [&self, &session, purpose](
                    const QString &folder) { return self->listFolderOn(session, folder, purpose); },
                onFolder);
        });
}

QFuture<QList<RemoteEntry>> FTPClient::listFolder(const QString &path, WalkPurpose purpose)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path, purpose] {
        checkArgument(QLatin1String("CWD"), pathRole(), path);
        return self->listFolderOn(self->ensureSession(), path, purpose);
    });
}

QList<RemoteEntry> FTPClient::listFolderOn(
    Private::Session &session, const QString &path, WalkPurpose purpose)
{
    // Entering the folder through the trail keeps a later reconnect correct, but it also moves the
    // connection: relative paths given afterwards start from this folder.
    changeDirectoryOn(session, path);
    return session.list(true,
        purpose == WalkPurpose::deleting ? Private::Session::ListingChoice::showingLinks
                                         : Private::Session::ListingChoice::mostExact);
}

QFuture<QString> FTPClient::startFolder()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        // The answer is fixed, yet a session is still required, so the future fails when the
        // server cannot be reached or refuses the login.
        self->ensureSession();
        return QStringLiteral("/");
    });
}

QFuture<void> FTPClient::changeDirectory(const QString &path)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path] {
        checkArgument(QLatin1String("CWD"), pathRole(), path);
        self->changeDirectoryOn(self->ensureSession(), path);
    });
}

QFuture<void> FTPClient::makeDirectory(const QString &path)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path] {
        checkArgument(QLatin1String("MKD"), pathRole(), path);
        self->ensureSession().makeDirectory(path);
    });
}

QFuture<void> FTPClient::remove(const QString &path, bool isDirectory)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path, isDirectory] {
        // The flag picks the command named in a refusal here, and is passed on so that the session
        // can tell a folder from a file.
        checkArgument(isDirectory ? QLatin1String("RMD") : QLatin1String("DELE"), pathRole(), path);
        self->ensureSession().remove(path, isDirectory);
    });
}

QFuture<void> FTPClient::rename(const QString &from, const QString &to)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), from, to] {
        // Both names are checked before either command goes out, so a bad target cannot leave the
        // server with a rename begun and never completed.
        checkArgument(QLatin1String("RNFR"), pathRole(), from);
        checkArgument(QLatin1String("RNTO"), pathRole(), to);
        self->ensureSession().rename(from, to);
    });
}

QFuture<void> FTPClient::setPermissions(const QString &path, int mode)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path, mode] {
        checkArgument(QLatin1String("SITE CHMOD"), pathRole(), path);
        // The range is octal: 07777 covers the nine permission bits and the three special ones.
        // The message prints in base 8 too, so 4096 is reported as 10000.
        if (mode < 0 || mode > 07777)
            throw FTPError::invalidArgument(
                QStringLiteral("%1 is not a permission mode").arg(mode, 0, 8));
        self->ensureSession().changePermissions(path, mode);
    });
}

QFuture<QDateTime> FTPClient::modificationTime(const QString &path)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path] {
        checkArgument(QLatin1String("MDTM"), pathRole(), path);
        return self->ensureSession().modificationTime(path);
    });
}

QFuture<void> FTPClient::setModificationTime(const QString &path, const QDateTime &time)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path, time] {
        checkArgument(QLatin1String("MFMT"), pathRole(), path);
        // MFMT carries four digits of year.
        const int year = time.toUTC().date().year();
        // The year is judged in UTC, which can differ from the one in the caller's zone: half past
        // eleven in the evening on 31 December 9999, one hour behind UTC, falls in year 10000 and
        // is refused.
        if (!time.isValid() || year < 1 || year > 9999)
            throw FTPError::invalidArgument(
                QStringLiteral("MFMT cannot carry the time %1").arg(time.toString(Qt::ISODate)));
        self->ensureSession().setModificationTime(path, time);
    });
}

QFuture<void> FTPClient::upload(const QString &localPath, const QString &remotePath,
    ProgressCallback onProgress, TransferOptions options)
{
    return runOnIoQueue(*m_queue,
        [self = shared_from_this(), localPath, remotePath, onProgress = std::move(onProgress),
            options = std::move(options)] {
            checkArgument(QLatin1String("STOR"), pathRole(), remotePath);
            self->runTransfer([&](Private::Session &session) {
                session.upload(localPath, remotePath, onProgress, options);
            });
        });
}

QFuture<void> FTPClient::download(const QString &remotePath, const QString &localPath,
    ProgressCallback onProgress, TransferOptions options)
{
    return runOnIoQueue(*m_queue,
        [self = shared_from_this(), remotePath, localPath, onProgress = std::move(onProgress),
            options = std::move(options)] {
            checkArgument(QLatin1String("RETR"), pathRole(), remotePath);
            self->runTransfer([&](Private::Session &session) {
                session.download(remotePath, localPath, onProgress, options);
            });
        });
}

void FTPClient::runTransfer(const std::function<void(Private::Session &)> &transfer)
{
    try {
        // Opening the session is inside the try block as well, and every failure is rethrown, so
        // the caller's future reports a cancel like any other error.
        transfer(ensureSession());
    } catch (const FTPError &error) {
        // A cancel the server did not settle in time costs the connection; the next
        // operation opens a fresh one rather than failing.
        if (error.errorCase() == FTPError::Case::cancelled && m_session && !m_session->isOpen())
            m_session.reset();
        throw;
    }
}

QFuture<bool> FTPClient::supportsResume()
{
    // Connects first if necessary, because the answer comes from a session with the server and not
    // from the configuration.
    return runOnIoQueue(*m_queue,
        [self = shared_from_this()] { return self->ensureSession().supportsRestStream(); });
}

QFuture<std::optional<QString>> FTPClient::contentHashMethod()
{
    return runOnIoQueue(*m_queue,
        [self = shared_from_this()] { return self->ensureSession().contentHashMethod(); });
}

QFuture<QByteArray> FTPClient::fileHash(const QString &path)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path] {
        checkArgument(QLatin1String("HASH"), pathRole(), path);
        return self->ensureSession().fileHash(path);
    });
}

QFuture<bool> FTPClient::isConnectionOpen()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        // Unlike the other queries this one never connects: asking about a missing or closed
        // session must not bring it back.
        if (!self->m_session || !self->m_session->isOpen())
            return false;
        // Told now, the next operation still opens it again.
        self->m_closedWhileIdle = self->m_session->peerHasClosed();
        return !self->m_closedWhileIdle;
    });
}

} // namespace Orvanta
