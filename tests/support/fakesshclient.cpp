/*
 * Plays an SFTP client against a server held in memory. Nearly every operation queues a lambda on
 * the client's own I/O queue, which first calls ensureConnected to check the host key and
 * authenticate, and then answers from the shared FakeSshServer or throws a fixed error. The
 * lambdas hold the client through shared_from_this, so it outlives its queued work. The connected
 * flag is touched only inside those lambdas, while the server's two recorded lists have a mutex
 * because the test's thread reads them too.
 */
#include "support/fakesshclient.h"

#include <utility>

#include "remote/credentialprompter.h"
#include "remote/engine/ioqueue.h"
#include "remote/ftperror.h"

namespace Orvanta::Testing {

using Private::runOnIoQueue;

QList<ConnectionConfiguration> FakeSshServer::connects() const
{
    // The returned copy is made while the lock is held, so later connects do not alter what the
    // caller got.
    const std::lock_guard lock(m_mutex);
    return m_connects;
}

QList<QString> FakeSshServer::rememberedKeys() const
{
    const std::lock_guard lock(m_mutex);
    return m_remembered;
}

bool FakeSshServer::knowsOfferedKey() const
{
    // The lock guards the remembered list only. The offered key is a plain public field, so a test
    // should set it before operations start.
    const std::lock_guard lock(m_mutex);
    return m_remembered.contains(offeredKey.fingerprint);
}

void FakeSshServer::recordConnect(const ConnectionConfiguration &configuration)
{
    const std::lock_guard lock(m_mutex);
    m_connects.append(configuration);
}

void FakeSshServer::remember(const QString &fingerprint)
{
    const std::lock_guard lock(m_mutex);
    m_remembered.append(fingerprint);
}

std::shared_ptr<FakeSshClient> FakeSshClient::create(
    std::shared_ptr<FakeSshServer> server, ConnectionConfiguration configuration)
{
    // The constructor is private, which rules out std::make_shared; the client must be owned by a
    // shared_ptr for shared_from_this to work.
    return std::shared_ptr<FakeSshClient>(
        new FakeSshClient(std::move(server), std::move(configuration)));
}

FakeSshClient::FakeSshClient(
    std::shared_ptr<FakeSshServer> server, ConnectionConfiguration configuration)
    : m_server(std::move(server))
    , m_configuration(std::move(configuration))
    , m_queue(Private::IoQueue::create())
{ }

FakeSshClient::~FakeSshClient()
{
    m_queue->release();
}

std::shared_ptr<RemoteClient> FakeSshClient::sibling() const
{
    // The sibling has its own queue and starts unconnected, so it goes through the key check and
    // prompts itself, but sees keys already remembered on the shared server.
    return create(m_server, m_configuration);
}

void FakeSshClient::ensureConnected()
{
    if (m_connected)
        return;
    // Recorded before any check, so refused attempts count: an unknown key followed by a retry on
    // a client that trusts it leaves two entries.
    m_server->recordConnect(m_configuration);
    // Comes first, so neither a remembered key nor a trusted fingerprint gets past a changed key.
    if (m_server->knownKey)
        throw FTPError::changedHostKey(m_server->offeredKey, *m_server->knownKey);
    if (!m_server->knowsOfferedKey()) {
        if (m_configuration.trustedHostKey != m_server->offeredKey.fingerprint)
            throw FTPError::unknownHostKey(m_server->offeredKey);
        // Happens before authentication, so the key stays remembered even if the user then cancels
        // a prompt.
        if (m_configuration.rememberTrustedHostKey)
            m_server->remember(m_server->offeredKey.fingerprint);
    }
    authenticate();
    // Set last: a throw above leaves the client unconnected, and the next operation starts the
    // whole sequence again.
    m_connected = true;
}

void FakeSshClient::authenticate()
{
    CredentialPrompter *prompter = m_configuration.credentialPrompter.get();
    if (!m_server->encryptedKeyFile.isEmpty()) {
        bool refused = false;
        // A wrong passphrase asks again with refused set to true. Only the right answer or no
        // answer ends the loop, so a test's prompter must give one of them in the end. Having no
        // prompter counts as cancelling.
        for (;;) {
            const std::optional<QString> answer = prompter
                ? prompter->keyPassphrase(
                    {m_configuration.host, m_server->encryptedKeyFile, refused})
                : std::nullopt;
            if (!answer)
                throw FTPError::cancelled();
            if (*answer == m_server->passphrase)
                break;
            refused = true;
        }
    }
    if (m_server->keyboardInteractive) {
        // Works on a copy, so the server's request keeps its own host and username for the next
        // client.
        KeyboardInteractiveRequest request = *m_server->keyboardInteractive;
        request.host = m_configuration.host;
        request.username = m_configuration.username;
        const std::optional<QList<QString>> answers
            = prompter ? prompter->keyboardInteractive(request) : std::nullopt;
        if (!answers)
            throw FTPError::cancelled();
        // The whole list must match, in count and order, and unlike the passphrase there is no
        // second try.
        if (*answers != m_server->keyboardAnswers)
            throw FTPError::authenticationFailed(QStringLiteral("the server refused the answers"));
    }
}

QFuture<void> FakeSshClient::connect(
    std::function<void()> onGreeting, std::shared_ptr<TransferCancellation>)
{
    // The greeting callback runs on the queue before the key check, even if the connection is then
    // refused or was already open.
    return runOnIoQueue(*m_queue, [self = shared_from_this(), onGreeting] {
        if (onGreeting)
            onGreeting();
        self->ensureConnected();
    });
}

QFuture<std::optional<ServerIdentity>> FakeSshClient::serverIdentity()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        std::optional<ServerIdentity> identity;
        // Gives no identity while unconnected, rather than connecting to find one.
        if (self->m_connected) {
            HostKeyInfo key = self->m_server->offeredKey;
            key.knownHostsFile = self->m_configuration.ownKnownHostsFile;
            identity = key;
        }
        return identity;
    });
}

QFuture<void> FakeSshClient::disconnect()
{
    // Clears only this client's flag. Remembered keys stay, and the next operation that needs a
    // connection records another connect and may prompt again.
    return runOnIoQueue(*m_queue, [self = shared_from_this()] { self->m_connected = false; });
}

// The flag is ignored: the server's entries come back unfiltered.
QFuture<QList<RemoteEntry>> FakeSshClient::list(bool)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        self->ensureConnected();
        return self->m_server->entries;
    });
}

QFuture<void> FakeSshClient::listInBatches(EntriesCallback onEntries)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this(), onEntries] {
        self->ensureConnected();
        // Hands over everything in a single call, even an empty list, on the queue rather than the
        // caller's thread.
        onEntries(self->m_server->entries);
    });
}

QFuture<RemoteTree> FakeSshClient::walkTree(
    const QString &, TreeLimits, FolderCallback, WalkPurpose)
{
    // The return type is spelled out because the body only throws, and would otherwise be deduced
    // as void. Connecting first lets key and login errors win over this one.
    return runOnIoQueue(*m_queue, [self = shared_from_this()]() -> RemoteTree {
        self->ensureConnected();
        throw FTPError::serverError(QStringLiteral("the test server holds no folders"));
    });
}

QFuture<QList<RemoteEntry>> FakeSshClient::listFolder(const QString &, WalkPurpose)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()]() -> QList<RemoteEntry> {
        self->ensureConnected();
        throw FTPError::serverError(QStringLiteral("the test server holds no folders"));
    });
}

// Shared by the operations that succeed without effect: their arguments are dropped and the
// server's entries stay as they were.
QFuture<void> FakeSshClient::succeedWhenConnected()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] { self->ensureConnected(); });
}

QFuture<QString> FakeSshClient::startFolder()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        self->ensureConnected();
        return self->m_server->home;
    });
}

QFuture<void> FakeSshClient::changeDirectory(const QString &)
{
    return succeedWhenConnected();
}

QFuture<void> FakeSshClient::makeDirectory(const QString &)
{
    return succeedWhenConnected();
}

QFuture<void> FakeSshClient::remove(const QString &, bool)
{
    return succeedWhenConnected();
}

QFuture<void> FakeSshClient::rename(const QString &, const QString &)
{
    return succeedWhenConnected();
}

QFuture<void> FakeSshClient::setPermissions(const QString &, int)
{
    return succeedWhenConnected();
}

QFuture<QDateTime> FakeSshClient::modificationTime(const QString &)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()]() -> QDateTime {
        self->ensureConnected();
        throw FTPError::serverError(QStringLiteral("the test server holds no files"));
    });
}

QFuture<void> FakeSshClient::setModificationTime(const QString &, const QDateTime &)
{
    return succeedWhenConnected();
}

QFuture<void> FakeSshClient::upload(
    const QString &, const QString &, ProgressCallback, TransferOptions)
{
    // Fails without ever calling the progress callback.
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        self->ensureConnected();
        throw FTPError::transferFailed(QStringLiteral("the test server takes no files"));
    });
}

QFuture<void> FakeSshClient::download(
    const QString &, const QString &, ProgressCallback, TransferOptions)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        self->ensureConnected();
        throw FTPError::transferFailed(QStringLiteral("the test server holds no files"));
    });
}

QFuture<bool> FakeSshClient::supportsResume()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        self->ensureConnected();
        return true;
    });
}

QFuture<std::optional<QString>> FakeSshClient::contentHashMethod()
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()] {
        self->ensureConnected();
        // An empty optional reports no hash method, in line with fileHash, which throws.
        return std::optional<QString>();
    });
}

QFuture<QByteArray> FakeSshClient::fileHash(const QString &)
{
    return runOnIoQueue(*m_queue, [self = shared_from_this()]() -> QByteArray {
        self->ensureConnected();
        throw FTPError::notOffered(QStringLiteral("hashing a file"));
    });
}

QFuture<bool> FakeSshClient::isConnectionOpen()
{
    // Reads the flag without ensureConnected, so asking never opens a connection.
    return runOnIoQueue(*m_queue, [self = shared_from_this()] { return self->m_connected; });
}

} // namespace Orvanta::Testing
