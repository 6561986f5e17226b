/*
 * Turns each call of the asynchronous client into a body that runs on the client's own I/O queue
 * and reaches the server through one SftpSession. Bodies that take a remote path check it before
 * they ask ensureSession() for the session, so a bad path opens no connection. ensureSession()
 * opens the session on first use and replaces one the server has closed. m_session and m_reopenIn
 * are touched only inside those bodies and no lock guards them, so new code must reach them the
 * same way.
 */
#include "sftp/sftpclient.h"

#include <utility>

#include <QDir>

#include "remote/credentialprompter.h"
#include "remote/engine/ioqueue.h"
#include "remote/ftperror.h"
#include "sftp/private/hostkeyerrors.h"
#include "sftp/private/sftpclientfactory.h"
#include "sftp/private/sftpsession.h"

namespace Orvanta {

using Private::runOnIoQueue;

namespace {

// One minute, used by the public create(); SftpClientFactory::create() takes the timeout from its
// caller.
constexpr std::chrono::milliseconds defaultTimeout {60000};

// SFTP carries any byte but NUL in a path; one with a NUL is refused before anything is sent.
void checkPath(const QString &path)
{
    if (path.contains(QChar(0)))
        throw FTPError::invalidArgument(QStringLiteral("a path holds a NUL character"));
}

/// Every entry of @p folder (an absolute path), hidden names too.
QList<RemoteEntry> wholeFolder(Private::SftpSession &session, const QString &folder)
{
    QList<RemoteEntry> entries;
    // The callback writes into the local list by reference, so this relies on listFolder() calling
    // it only before it returns.
    session.listFolder(
        folder, true, [&entries](const QList<RemoteEntry> &batch) { entries.append(batch); });
    return entries;
}

// Turns one request of the session into the matching prompter call, and the answer into a list:
// one element for a passphrase or a password, one per answer for keyboard-interactive. No answer
// gives nullopt, which differs from an empty answer: that comes back as a list holding one empty
// string.
std::optional<QStringList> askPrompter(
    CredentialPrompter &prompter, const Private::CredentialRequest &request)
{
    using Kind = Private::CredentialRequest::Kind;
    switch (request.kind) {
    case Kind::passphrase: {
        const std::optional<QString> answer = prompter.keyPassphrase(
            {request.host, request.keyFile, request.previousAnswerRefused});
        return answer ? std::optional<QStringList>(QStringList {*answer}) : std::nullopt;
    }
    case Kind::password: {
        const std::optional<QString> answer
            = prompter.password({request.host, request.username, request.previousAnswerRefused});
        return answer ? std::optional<QStringList>(QStringList {*answer}) : std::nullopt;
    }
    case Kind::keyboardInteractive: {
        KeyboardInteractiveRequest round;
        round.host = request.host;
        round.username = request.username;
        round.name = request.name;
        round.instruction = request.instruction;
        for (const Private::CredentialRequest::Prompt &prompt : request.prompts)
            round.prompts.append({prompt.text, prompt.echo});
        const std::optional<QList<QString>> answers = prompter.keyboardInteractive(round);
        return answers ? std::optional<QStringList>(QStringList(*answers)) : std::nullopt;
    }
    }
    // Reached only when kind holds none of the values above; it counts as no answer.
    return std::nullopt;
}

} // namespace

namespace Private {

std::shared_ptr<SFTPClient> SftpClientFactory::create(
    SFTPClient::Configuration configuration, std::chrono::milliseconds timeout)
{
    // The constructor is private, so std::make_shared could not call it. The client must be owned
    // by a shared_ptr from the start, because its methods call shared_from_this().
    return std::shared_ptr<SFTPClient>(new SFTPClient(std::move(configuration), timeout));
}

// Called anew for each session, so a reopened one gets the same settings as the first. The
// cancellation may be null, as it is for operations other than connect().
SshSettings sshSettingsFor(const SFTPClient::Configuration &configuration,
    std::chrono::milliseconds timeout, TransferCancellation *cancellation)
{
    SshSettings settings;
    settings.host = configuration.host;
    settings.port = configuration.port;
    settings.username = configuration.username;
    settings.password = configuration.password;
    settings.keyPassphrase = configuration.keyPassphrase;
    settings.identityFile = configuration.identityFile;
    settings.sshFolder = QDir::homePath() + QStringLiteral("/.ssh");
    // A configured list replaces both default files, even when it is empty; only an unset one
    // falls back to the user's file and then the system's.
    settings.knownHostsFiles = configuration.knownHostsFiles.value_or(
        QStringList {settings.sshFolder + QStringLiteral("/known_hosts"),
            QStringLiteral("/etc/ssh/ssh_known_hosts")});
    if (!configuration.ownKnownHostsFile.isEmpty())
        settings.knownHostsFiles.append(configuration.ownKnownHostsFile);
    settings.ownKnownHostsFile = configuration.ownKnownHostsFile;
    settings.trustedFingerprint = configuration.trustedHostKey;
    settings.rememberTrustedKey = configuration.rememberTrustedHostKey;
    // The lambda shares ownership of the prompter, so the prompter lives as long as the settings
    // that may call it.
    if (const std::shared_ptr<CredentialPrompter> prompter = configuration.credentialPrompter)
        settings.prompt = [prompter](const CredentialRequest &request) {
            return askPrompter(*prompter, request);
        };
    settings.onExchange = configuration.onExchange;
    settings.timeout = timeout;
    settings.cancellation = cancellation;
    return settings;
}

} // namespace Private

std::shared_ptr<SFTPClient> SFTPClient::create(Configuration configuration)
{
    return std::shared_ptr<SFTPClient>(new SFTPClient(std::move(configuration), defaultTimeout));
}

// Opens no connection: m_session stays null until a body asks ensureSession() for it.
SFTPClient::SFTPClient(Configuration configuration, std::chrono::milliseconds timeout)
    : m_configuration(std::move(configuration))
    , m_timeout(timeout)
    , m_queue(Private::IoQueue::create())
{ }

// Cannot run while a body still holds its reference. That reference may be the last one, so the
// destructor can run wherever the body is destroyed.
SFTPClient::~SFTPClient()
{
    m_queue->release();
}

// The new client has a queue and a session of its own and does not take over the current folder.
// Only const members are read, so this needs no trip through the queue.
std::shared_ptr<RemoteClient> SFTPClient::sibling() const
{
    return std::shared_ptr<SFTPClient>(new SFTPClient(m_configuration, m_timeout));
}

// Has three outcomes: a session the server has closed is replaced through reopenSession(), a
// missing one is opened, and an existing one is returned as it is. The last includes a session
// already closed on this side with no folder noted in m_reopenIn, so callers that want a fresh one
// must reset m_session first.
Private::SftpSession &SFTPClient::ensureSession(
    const std::function<void()> &onGreeting, TransferCancellation *cancellation)
{
    // The folder has to be read here, while the old session still exists; reopenSession() destroys
    // it before it connects.
    if (m_session && m_session->isOpen() && m_session->peerHasClosed())
        m_reopenIn = m_session->currentPath();
    if (m_reopenIn)
        return reopenSession(onGreeting, cancellation);
    if (!m_session) {
        // If the constructor throws, m_session stays null and the next operation starts over.
        m_session = std::make_unique<Private::SftpSession>(
            Private::sshSettingsFor(m_configuration, m_timeout, cancellation), onGreeting);
        return *m_session;
    }
    // A new session is handed onGreeting when it is built. This one is already up, so the callback
    // is called here, and connect() on a live session still reports a greeting.
    if (onGreeting)
        onGreeting();
    return *m_session;
}

// Nothing was sent on the connection since its last answer, so nothing is lost by opening
// another: the operation goes on there, in the folder the old one was in.
Private::SftpSession &SFTPClient::reopenSession(
    const std::function<void()> &onGreeting, TransferCancellation *cancellation)
{
    // A copy, because m_reopenIn is cleared before the folder is last used.
    const QString folder = *m_reopenIn;
    m_session.reset();
    // A failed attempt leaves the next operation to try again, never to open a session
    // elsewhere than in that folder.
    try {
        m_session = std::make_unique<Private::SftpSession>(
            Private::sshSettingsFor(m_configuration, m_timeout, cancellation), onGreeting);
    } catch (const FTPError &error) {
        // Only a failure to open is wrapped; a failed change of folder below is rethrown as it
        // came.
        throw FTPError::reconnectFailed(error);
    }
    // Cleared only once the new session stands. Until then a null m_session with m_reopenIn set
    // sends the next ensureSession() back here, not to its plain opening branch.
    m_reopenIn.reset();
    // If the old session was in "/srv/www" and the new one starts in "/home/ann", the folder is
    // changed; if both are the same, no change is asked for. When the change fails, m_reopenIn is
    // already empty, so the closed session stays in place until disconnect() drops it.
    if (m_session->currentPath() != folder) {
        try {
            m_session->changeDirectory(folder);
        } catch (const FTPError &) {
            // Never left in another folder than the one relative paths mean.
            m_session->close();
            throw;
        }
    }
    return *m_session;
}

// Every body holds its own reference to the client, so the client outlives the body even
// when every other reference is released while the body waits in the queue.

QFuture<void> SFTPClient::connect(
    std::function<void()> onGreeting, std::shared_ptr<TransferCancellation> cancellation)
{
    return runOnIoQueue(*m_queue,
        [self = shared_from_this(), onGreeting = std::move(onGreeting),
            cancellation = std::move(cancellation)] {
            // The session gets a raw pointer; the body's own shared_ptr keeps the cancellation
            // alive while the connection is being opened.
            self->ensureSession(onGreeting, cancellation.get());
        });
}

QFuture<std::optional<ServerIdentity>> SFTPClient::serverIdentity()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        const Private::SftpSession *session = self->m_session.get();
        // Does not go through ensureSession(), so asking for the identity never opens a
        // connection.
        if (!session || !session->isOpen())
            return std::optional<ServerIdentity>();
        return std::optional<ServerIdentity>(Private::hostKeyInfo(
            session->host(), session->port(), session->hostKey(), session->hostKeyFile()));
    });
}

QFuture<void> SFTPClient::disconnect()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        self->m_session.reset();
        // Without this, a folder noted earlier would make the next operation reopen there instead
        // of starting afresh.
        self->m_reopenIn.reset();
    });
}

QFuture<QList<RemoteEntry>> SFTPClient::list(bool includeHidden)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), includeHidden] {
        return self->ensureSession().list(includeHidden);
    });
}

QFuture<void> SFTPClient::listInBatches(EntriesCallback onEntries)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), onEntries = std::move(onEntries)] {
        Private::SftpSession &session = self->ensureSession();
        // Hidden names are always included here, while list() leaves that to its caller.
        session.listFolder(session.currentPath(), true, onEntries);
    });
}

// A directory entry's own attributes tell a link apart, whatever the walk is for.
QFuture<RemoteTree> SFTPClient::walkTree(
    const QString &root, TreeLimits limits, FolderCallback onFolder, WalkPurpose)
{
    return runOnIoQueue(
        *m_queue, [self = shared_from_this(), root, limits, onFolder = std::move(onFolder)] {
            checkPath(root);
            Private::SftpSession &session = self->ensureSession();
            // Made absolute once, before the walk, because wholeFolder() expects absolute paths.
            // The whole walk then uses this one session, held by reference until the body ends.
            const QString absolute = session.absolutePath(root);
            return walkRemoteTree(
                absolute, limits,
                [&session](const QString &folder) { return wholeFolder(session, folder); },
                onFolder);
        });
}

QFuture<QList<RemoteEntry>> SFTPClient::listFolder(const QString &path, WalkPurpose)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path] {
        checkPath(path);
        Private::SftpSession &session = self->ensureSession();
        return wholeFolder(session, session.absolutePath(path));
    });
}

QFuture<QString> SFTPClient::startFolder()
{
    return runOnIoQueue(
        *m_queue, [self = shared_from_this()] { return self->ensureSession().homePath(); });
}

QFuture<void> SFTPClient::changeDirectory(const QString &path)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path] {
        checkPath(path);
        // The session holds the current folder, and ensureSession() reads it back from there when
        // the server has closed the connection.
        self->ensureSession().changeDirectory(path);
    });
}

QFuture<void> SFTPClient::makeDirectory(const QString &path)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path] {
        checkPath(path);
        self->ensureSession().makeDirectory(path);
    });
}

QFuture<void> SFTPClient::remove(const QString &path, bool isDirectory)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path, isDirectory] {
        checkPath(path);
        self->ensureSession().remove(path, isDirectory);
    });
}

QFuture<void> SFTPClient::rename(const QString &from, const QString &to)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), from, to] {
        checkPath(from);
        // Both names are checked before the session is asked for, so a bad target stops the call
        // before anything is sent.
        checkPath(to);
        self->ensureSession().rename(from, to);
    });
}

QFuture<void> SFTPClient::setPermissions(const QString &path, int mode)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path, mode] {
        checkPath(path);
        // The limit is octal: 07777 is 4095, the nine permission bits plus set-user-ID,
        // set-group-ID and sticky. 4096 is refused and shown as 10000, since the message prints in
        // base 8. The test must precede the cast, which would turn -1 into 4294967295.
        if (mode < 0 || mode > 07777)
            throw FTPError::invalidArgument(
                QStringLiteral("%1 is not a permission mode").arg(mode, 0, 8));
        self->ensureSession().setPermissions(path, quint32(mode));
    });
}

QFuture<QDateTime> SFTPClient::modificationTime(const QString &path)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path] {
        checkPath(path);
        return self->ensureSession().modificationTime(path);
    });
}

QFuture<void> SFTPClient::setModificationTime(const QString &path, const QDateTime &time)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path, time] {
        checkPath(path);
        const qint64 seconds = time.toSecsSinceEpoch();
        // The seconds must fit an unsigned 32-bit number. 4294967295, early in February 2106,
        // still passes; one second more would wrap to 0 in the cast below. One second before 1970
        // gives -1 and is refused. Validity is tested too, since the seconds of an invalid time
        // mean nothing.
        if (!time.isValid() || seconds < 0 || seconds > qint64(UINT32_MAX))
            throw FTPError::invalidArgument(
                QStringLiteral("SFTP cannot carry the time %1").arg(time.toString(Qt::ISODate)));
        self->ensureSession().setModificationTime(path, quint32(seconds));
    });
}

QFuture<void> SFTPClient::upload(const QString &localPath, const QString &remotePath,
    ProgressCallback onProgress, TransferOptions options)
{
    return runOnIoQueue(*m_queue,
        [self = shared_from_this(), localPath, remotePath, onProgress = std::move(onProgress),
            options = std::move(options)] {
            checkPath(remotePath);
            // The lambda refers to the body's captures, which is sound because runTransfer() calls
            // it before returning.
            self->runTransfer([&](Private::SftpSession &session) {
                session.upload(localPath, remotePath, onProgress, options);
            });
        });
}

QFuture<void> SFTPClient::download(const QString &remotePath, const QString &localPath,
    ProgressCallback onProgress, TransferOptions options)
{
    return runOnIoQueue(*m_queue,
        [self = shared_from_this(), remotePath, localPath, onProgress = std::move(onProgress),
            options = std::move(options)] {
            checkPath(remotePath);
            // The remote path comes first here and second in upload(). Both are plain strings, so
            // the compiler would not notice a swap.
            self->runTransfer([&](Private::SftpSession &session) {
                session.download(remotePath, localPath, onProgress, options);
            });
        });
}

// Opens the session inside the try block, so a cancel during opening passes through the same
// handler as one during the transfer.
void SFTPClient::runTransfer(const std::function<void(Private::SftpSession &)> &transfer)
{
    try {
        transfer(ensureSession());
    } catch (const FTPError &error) {
        // A cancel cuts the connection; the next operation opens a fresh one.
        if (error.errorCase() == FTPError::Case::cancelled && m_session && !m_session->isOpen())
            m_session.reset();
        throw;
    }
}

QFuture<bool> SFTPClient::supportsResume()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        // The answer is fixed, but the session is opened first, so an unreachable server gives an
        // error instead of true.
        self->ensureSession();
        return true;
    });
}

QFuture<std::optional<QString>> SFTPClient::contentHashMethod()
{
    return runOnIoQueue(*m_queue,
        [self = shared_from_this()] { return self->ensureSession().contentHashMethod(); });
}

QFuture<QByteArray> SFTPClient::fileHash(const QString &path)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), path] {
        checkPath(path);
        return self->ensureSession().fileHash(path);
    });
}

QFuture<bool> SFTPClient::isConnectionOpen()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        // Never opens a connection: with no session, or a closed one, the answer is simply false.
        if (!self->m_session || !self->m_session->isOpen())
            return false;
        // Told now, the next operation still opens it again.
        if (!self->m_session->peerHasClosed())
            return true;
        // The old session stays in m_session; the noted folder is what makes the next
        // ensureSession() replace it.
        self->m_reopenIn = self->m_session->currentPath();
        return false;
    });
}

} // namespace Orvanta
