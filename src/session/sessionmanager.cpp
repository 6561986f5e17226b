/*
 * Runs the user's session with a server as coroutines: logging in, browsing, changing files, and
 * noticing a dropped connection. A login works on a pending client, which replaces the current one
 * only once it has logged in and entered its start folder. Each command copies the current client,
 * runs through onServer, which first reconnects if the connection was lost, and ends by listing
 * the folder again. While a coroutine waits, the user may disconnect or log in elsewhere, or the
 * session may be destroyed, so stillCurrent or stillPending is asked before members are touched
 * again. The setters emit their signals only when a value changes.
 */
#include "session/sessionmanager.h"

#include <exception>
#include <utility>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include <QCoroFuture>

#include "engines/remoteclientfactory.h"
#include "remote/failuretext.h"
#include "remote/ftperror.h"
#include "remote/remoteclient.h"
#include "remote/remotetree.h"
#include "remote/transfercancellation.h"
#include "transfers/transfermanager.h"

namespace Orvanta {

namespace {

/// Awaits an operation that returns nothing; gives the failure's text when it failed.
QCoro::Task<std::optional<QString>> failureOf(QFuture<void> operation)
{
    // Turns a thrown exception into a value, so that callers can chain steps with plain
    // conditions.
    std::optional<QString> failure;
    try {
        co_await operation;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    co_return failure;
}

// The pause between two checks for a silently closed connection.
constexpr std::chrono::milliseconds defaultConnectionCheckInterval {5000};

} // namespace

SessionManager::SessionManager(TransferManager &transferManager, QObject *parent)
    : QObject(parent)
    , m_transferManager(transferManager)
{
    // The generic data location has no application folder in it, so the folder is added here.
    m_knownHostsFiles.own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Orvanta/known_hosts");
    m_clientFactory = createRemoteClient;
    m_connectionCheck.setInterval(defaultConnectionCheckInterval);
    // A QCoro task starts at once and runs on when its handle is dropped, so the timer needs no
    // result from it.
    QObject::connect(&m_connectionCheck, &QTimer::timeout, this, [this] { checkConnection(); });
    m_connectionCheck.start();
    QObject::connect(&m_transferManager, &TransferManager::uploadsFinished, this,
        &SessionManager::handleUploadsFinished);
}

void SessionManager::setConnectionCheckInterval(std::chrono::milliseconds interval)
{
    // Setting the interval of a running timer restarts its wait.
    m_connectionCheck.setInterval(interval);
}

SessionManager::~SessionManager() = default;

ConnectionConfiguration SessionManager::configurationFor(
    const Site &site, const QString &password, const std::optional<QString> &trustedHostKey)
{
    ConnectionConfiguration configuration;
    configuration.protocol = site.protocol;
    configuration.host = site.host;
    configuration.port = site.port;
    configuration.username = site.username;
    configuration.password = password;
    configuration.security = site.security;
    configuration.pinnedCertificate = site.pinnedCertificate;
    configuration.identityFile = site.identityFile;
    configuration.knownHostsFiles = m_knownHostsFiles.system;
    configuration.ownKnownHostsFile = m_knownHostsFiles.own;
    configuration.trustedHostKey = trustedHostKey;
    // A key the user has just accepted is also to be remembered; without one there is nothing to
    // remember.
    configuration.rememberTrustedHostKey = trustedHostKey.has_value();
    // Every configuration gets a prompter of its own, which is how abandonPendingConnect and
    // disconnect can cancel the questions of just one connection.
    configuration.credentialPrompter = m_credentials.prompter();
    return configuration;
}

// Logs in beside the current connection and swaps the two at the end. The arguments are taken by
// value because the coroutine outlives the call that started it.
QCoro::Task<> SessionManager::connect(
    Site site, QString password, std::optional<QString> trustedHostKey)
{
    QPointer<SessionManager> self(this);
    // A newer attempt replaces one still under way; the working connection stays meanwhile.
    abandonPendingConnect();
    // Also drops a certificate or host key offered by an earlier attempt, so that it can't be
    // accepted for this one.
    setError(std::nullopt);
    // The log follows the newest attempt: what it sends and receives is what the user
    // looks at when it fails.
    m_log.clear();
    ConnectionConfiguration configuration = configurationFor(site, password, trustedHostKey);
    configuration.onExchange = [log = QPointer<ConnectionLog>(&m_log)](const ExchangeLine &line) {
        // On the I/O thread: only the guard is copied, and tested once posted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [log, line] {
                if (log)
                    log->append(line);
            },
            Qt::QueuedConnection);
    };
    ClientPointer client;
    try {
        client = m_clientFactory(std::move(configuration));
    } catch (...) {
        // No engine for this site's protocol: the current connection stays as it is.
        setFailure(tr("Could not connect to %1: %2")
                       .arg(siteLabel(site), failureText(std::current_exception())),
            std::nullopt, tr("Could Not Connect"));
        co_return;
    }
    // Held by the session too, so that abandonPendingConnect can stop the login while this
    // coroutine waits on it.
    const auto cancellation = std::make_shared<TransferCancellation>();
    m_pendingClient = client;
    m_pendingCancellation = cancellation;
    setConnectingSite(site);
    // After the site, so that what shows the connecting names the new site at once.
    setIsConnecting(true);

    // Filled in the catch blocks and acted on after them, since C++ allows no co_await inside a
    // handler.
    std::optional<QString> failure;
    std::optional<UntrustedServer> untrusted;
    std::optional<ChangedHostKey> changed;
    bool declined = false;
    try {
        co_await client->connect({}, cancellation);
    } catch (...) {
        failure = failureText(std::current_exception());
        if (const std::optional<FTPError> error = engineError(std::current_exception())) {
            // The user declined a question of the login: nothing to report.
            declined = error->errorCase() == FTPError::Case::cancelled;
            if (const std::optional<CertificateInfo> certificate = error->certificate())
                untrusted = UntrustedServer {site, *certificate};
            // Two keys mean that the server's key differs from the known one; an offered key alone
            // means that the host is not known yet. The views get the two as different questions.
            const std::optional<HostKeyInfo> offered = error->hostKey();
            const std::optional<HostKeyInfo> known = error->knownHostKey();
            if (offered && known)
                changed = ChangedHostKey {site, *offered, *known};
            else if (offered)
                untrusted = UntrustedServer {site, *offered};
        }
    }
    // A placeholder until the client names its start folder. Each step from here on is skipped
    // once one has failed or the attempt has been replaced.
    QString startFolder = QStringLiteral("/");
    if (!failure && stillPending(self, client)) {
        try {
            startFolder = co_await client->startFolder();
        } catch (...) {
            failure = failureText(std::current_exception());
        }
    }
    if (!failure && stillPending(self, client))
        failure = co_await failureOf(client->changeDirectory(startFolder));
    std::optional<ServerIdentity> identity;
    if (!failure && stillPending(self, client))
        identity = co_await client->serverIdentity();
    // Whoever replaced or cancelled this attempt has already set the flags, so nothing is touched
    // here, and the session may not even exist any more.
    if (!stillPending(self, client))
        co_return;
    // The attempt is decided: from here abandonPendingConnect finds nothing of it to cancel.
    m_pendingClient.reset();
    m_pendingCancellation.reset();
    if (failure) {
        // Only the failed client is closed; m_client, its listing and its path stay in use.
        client->disconnect();
        // The error is set before the connecting flag drops, so a view that reacts to the end of
        // the attempt already finds the reason.
        if (!declined)
            setFailure(tr("Could not connect to %1: %2").arg(siteLabel(site), *failure), untrusted,
                tr("Could Not Connect"), changed);
        setIsConnecting(false);
        setConnectingSite(std::nullopt);
        co_return;
    }
    // Logged in: only now does the new connection take the place of the current one.
    const ClientPointer previous = m_client;
    // The swap comes before the disconnect, so that operations still waiting on the previous
    // client fail stillCurrent and leave the new connection's state alone.
    m_client = client;
    if (previous)
        previous->disconnect();
    // Raised before the session counts as connected, which keeps checkConnection away until the
    // first listing is done.
    setIsLoading(true);
    setIsConnectionLost(false);
    setConnectionIdentity(identity);
    setCurrentSite(site);
    m_transferManager.setClient(client);
    // The old listing stays until the new one replaces it.
    setCurrentPath(startFolder);
    setIsConnected(true);
    // The attempt counts as connecting until its first listing has ended, even if that listing
    // failed.
    co_await finishWithListing(client);
    if (stillCurrent(self, client)) {
        setIsConnecting(false);
        setConnectingSite(std::nullopt);
    }
}

// Leaves the current connection alone. The waiting coroutine isn't stopped here; it wakes, finds
// that it is no longer pending, and returns.
void SessionManager::cancelConnect()
{
    if (!m_isConnecting)
        return;
    abandonPendingConnect();
    setIsConnecting(false);
    setConnectingSite(std::nullopt);
}

void SessionManager::abandonPendingConnect()
{
    if (m_pendingCancellation)
        m_pendingCancellation->cancel();
    // A question the attempt waits on would hold it, and its disconnect, behind it.
    if (m_pendingClient)
        m_credentials.cancel(m_pendingClient->configuration().credentialPrompter);
    // Clearing the pointer is what makes stillPending false. The coroutine holds its own copy, so
    // the client isn't destroyed beneath it.
    m_pendingClient.reset();
    m_pendingCancellation.reset();
}

// Lists the folder again without raising the loading flag, as suits reloads the user didn't ask
// for, such as after an upload.
QCoro::Task<> SessionManager::loadDirectory()
{
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    co_await loadListing(client);
}

QCoro::Task<> SessionManager::navigate(QString path)
{
    // The copy keeps the client alive through the waits and is what stillCurrent compares with
    // later.
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    setIsLoading(true);
    const std::function<QFuture<void>()> change
        = [client, path] { return client->changeDirectory(path); };
    // Named, not a temporary in the co_await: g++ 12 mishandles those.
    const ErrorContext context {
        tr("Could Not Open Folder"), tr("Could not open the folder %1").arg(path)};
    if (!co_await changeWorked(client, change, context))
        co_return;
    // The path changes only after the server has entered the folder, so a refused folder leaves
    // path and listing as they were.
    setCurrentPath(path);
    co_await finishWithListing(client);
}

QCoro::Task<> SessionManager::refresh()
{
    co_await loadDirectory();
}

QCoro::Task<> SessionManager::open(RemoteEntry entry)
{
    // Anything but a directory is ignored.
    if (entry.kind == RemoteEntry::Kind::directory)
        co_await navigate(remotePath(entry.name));
}

QCoro::Task<> SessionManager::remove(RemoteEntry entry)
{
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    setIsLoading(true);
    // The path is fixed before the first wait, so moving to another folder meanwhile can't
    // redirect the deletion.
    const QString path = remotePath(entry.nameOnServer());
    const bool isDirectory = entry.kind == RemoteEntry::Kind::directory;
    const std::function<QFuture<void>()> change
        = [client, path, isDirectory] { return client->remove(path, isDirectory); };
    const ErrorContext context = removalContext(entry, m_currentPath);
    if (co_await changeWorked(client, change, context))
        co_await finishWithListing(client);
}

// Looks through the current listing without asking the server. The names are compared in composed
// form, so "é" as one character equals "e" followed by a combining accent; case still counts. The
// entry itself is passed over, so giving it its own name again is no conflict.
std::optional<RemoteEntry> SessionManager::entryRenamingWouldReplace(
    const RemoteEntry &entry, const QString &newName) const
{
    const QString wanted = newName.normalized(QString::NormalizationForm_C);
    for (const RemoteEntry &listed : m_entries) {
        const QString name = listed.nameOnServer().normalized(QString::NormalizationForm_C);
        if (name == wanted && listed.nameOnServer() != entry.nameOnServer())
            return listed;
    }
    return std::nullopt;
}

QCoro::Task<> SessionManager::rename(RemoteEntry entry, QString newName, bool replacing)
{
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    const ErrorContext context {tr("Could Not Rename"),
        tr("Could not rename \"%1\" to \"%2\" in %3").arg(entry.name, newName, m_currentPath)};
    // With @p replacing the user has already agreed, and the rename goes to the server unchecked.
    // The refusal comes before the loading flag is raised, so there is no flag to lower.
    if (!replacing && entryRenamingWouldReplace(entry, newName)) {
        setError(context, tr("an entry of that name exists already."));
        co_return;
    }
    const QString oldPath = remotePath(entry.nameOnServer());
    const QString newPath = remotePath(newName);
    setIsLoading(true);
    const std::function<QFuture<void>()> change
        = [client, oldPath, newPath] { return client->rename(oldPath, newPath); };
    if (co_await changeWorked(client, change, context))
        co_await finishWithListing(client);
}

// Deletes one entry after another and stops at the first failure. If the second of three fails,
// the first is gone and the third is not tried.
QCoro::Task<> SessionManager::removeAll(QList<RemoteEntry> entries)
{
    const ClientPointer client = m_client;
    if (!client || entries.isEmpty())
        co_return;
    QPointer<SessionManager> self(this);
    setIsLoading(true);
    // Kept for the whole run, because m_currentPath may change between two deletions.
    const QString directory = m_currentPath;
    std::optional<QString> failure;
    ErrorContext context;
    for (const RemoteEntry &entry : entries) {
        const QString path = joinedRemotePath(directory, entry.nameOnServer());
        const bool isDirectory = entry.kind == RemoteEntry::Kind::directory;
        const std::function<QFuture<void>()> change
            = [client, path, isDirectory] { return client->remove(path, isDirectory); };
        failure = co_await onServer(client, change);
        // Asked before the failure is read: onServer also returns nothing when the client was
        // replaced.
        if (!stillCurrent(self, client)) {
            settleStale(self);
            co_return;
        }
        if (failure) {
            context = removalContext(entry, directory);
            break;
        }
    }
    // The folder is listed after a failure too, since earlier entries may be gone. If that listing
    // fails as well, its error replaces this one.
    if (failure)
        setError(context, *failure);
    co_await finishWithListing(client);
}

QCoro::Task<> SessionManager::makeDirectory(QString name)
{
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    setIsLoading(true);
    const QString path = remotePath(name);
    const std::function<QFuture<void>()> change
        = [client, path] { return client->makeDirectory(path); };
    const ErrorContext context {tr("Could Not Create Folder"),
        tr("Could not create the folder \"%1\" in %2").arg(name, m_currentPath)};
    if (co_await changeWorked(client, change, context))
        co_await finishWithListing(client);
}

// Works on the folder it is given, not on m_currentPath, so the right entry is changed even if the
// session has moved on since it was chosen. The listing afterwards is of the session's folder.
QCoro::Task<> SessionManager::setPermissions(QString directory, RemoteEntry entry, int mode)
{
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    setIsLoading(true);
    const QString path = joinedRemotePath(directory, entry.nameOnServer());
    const std::function<QFuture<void>()> change
        = [client, path, mode] { return client->setPermissions(path, mode); };
    const ErrorContext context {tr("Could Not Change Permissions"),
        tr("Could not change the permissions of \"%1\" in %2").arg(entry.name, directory)};
    if (co_await changeWorked(client, change, context))
        co_await finishWithListing(client);
}

void SessionManager::setShowsHiddenFiles(bool shows)
{
    if (m_showsHiddenFiles == shows)
        return;
    m_showsHiddenFiles = shows;
    Q_EMIT showsHiddenFilesChanged();
    // The listing is fetched again, not filtered again, because m_entries lacks the hidden names
    // that were dropped earlier.
    if (m_isConnected)
        loadDirectory();
}

// Runs one change and settles the loading flag unless it worked; after true the caller must go on
// to finishWithListing, which lowers it. @p change is only a reference, so the caller has to keep
// the function in a named local until the await is over.
QCoro::Task<bool> SessionManager::changeWorked(
    ClientPointer client, const std::function<QFuture<void>()> &change, ErrorContext context)
{
    QPointer<SessionManager> self(this);
    const std::optional<QString> failure = co_await onServer(client, change);
    if (!stillCurrent(self, client)) {
        settleStale(self);
        co_return false;
    }
    if (failure) {
        setError(context, *failure);
        setIsLoading(false);
        co_return false;
    }
    co_return true;
}

// The last step of a command: lowers the loading flag whether or not the listing worked, unless
// another connection now owns it.
QCoro::Task<> SessionManager::finishWithListing(ClientPointer client)
{
    QPointer<SessionManager> self(this);
    if (!co_await loadListing(client)) {
        settleStale(self);
        co_return;
    }
    setIsLoading(false);
}

void SessionManager::disconnect()
{
    // An attempt under way stops now; a connect begun after this call is left alone.
    if (m_pendingClient)
        cancelConnect();
    // Questions of the transfers' connections go with the connection.
    if (m_client)
        m_credentials.cancel(m_client->configuration().credentialPrompter);
    // The connection's state is reset only after the caller has returned to the event loop. With
    // this object as context, the call is dropped if the session is destroyed first.
    QTimer::singleShot(0, this, [this] { endConnection(); });
}

void SessionManager::clearError()
{
    setError(std::nullopt);
}

// True means that @p client is still the session's, even if listing failed and an error was set;
// false means that the caller must not touch the session without asking again.
QCoro::Task<bool> SessionManager::loadListing(ClientPointer client)
{
    QPointer<SessionManager> self(this);
    // onServer awaits futures without a value, so the entries travel through this shared slot. It
    // is shared because the continuation can outlive this coroutine. Empty means that no listing
    // came, which differs from an empty folder.
    const auto listing = std::make_shared<std::optional<QList<RemoteEntry>>>();
    const bool hidden = m_showsHiddenFiles;
    // Taken now, so that the error names the folder that was asked for.
    const QString path = m_currentPath;
    const std::function<QFuture<void>()> list = [client, hidden, listing] {
        return client->list(hidden).then(
            [listing](const QList<RemoteEntry> &entries) { *listing = entries; });
    };
    const std::optional<QString> failure = co_await onServer(client, list);
    if (!stillCurrent(self, client))
        co_return false;
    // After a failure the old entries stay on show beside the error.
    if (!failure && *listing) {
        // Many servers send hidden names to a plain LIST as well; the choice decides here.
        if (!m_showsHiddenFiles)
            (*listing)->removeIf(
                [](const RemoteEntry &entry) { return entry.name.startsWith(u'.'); });
        setEntries(**listing);
    } else if (failure) {
        setError(
            {tr("Could Not List Folder"), tr("Could not list the folder %1").arg(path)}, *failure);
    }
    co_return true;
}

QCoro::Task<> SessionManager::endConnection()
{
    const ClientPointer client = m_client;
    if (client) {
        QPointer<SessionManager> self(this);
        co_await client->disconnect();
        // A login may have finished during the wait; the state below then belongs to its
        // connection.
        if (!stillCurrent(self, client))
            co_return;
    }
    m_client.reset();
    // An attempt begun since the disconnect keeps its connecting flag and site.
    if (!m_pendingClient) {
        setIsConnecting(false);
        setConnectingSite(std::nullopt);
    }
    setIsConnectionLost(false);
    setConnectionIdentity(std::nullopt);
    setCurrentSite(std::nullopt);
    setIsConnected(false);
    // The path goes first, because listeners of entriesChanged compare it with the folder they
    // knew.
    setCurrentPath(QStringLiteral("/"));
    setEntries({});
}

// Runs @p operation once and returns the text of its failure. A lost connection is repaired before
// the operation, not after it: a failed operation is never repeated here, it only marks the loss
// so that the next one logs in again.
QCoro::Task<std::optional<QString>> SessionManager::onServer(
    ClientPointer client, const std::function<QFuture<void>()> &operation)
{
    QPointer<SessionManager> self(this);
    if (m_isConnectionLost) {
        if (const std::optional<QString> failure = co_await reconnect(client))
            co_return failure;
        // Nothing was run, yet this looks like success, so every caller has to ask stillCurrent
        // before trusting an empty result.
        if (!stillCurrent(self, client))
            co_return std::nullopt;
    }
    const std::optional<Failure> failure = co_await attempt(operation());
    if (!failure)
        co_return std::nullopt;
    // A refusal by the server, such as a denied deletion, says nothing about the connection. For
    // the other cases the client is asked, and only a closed connection counts as lost.
    if (failure->mayHaveLostConnection && stillCurrent(self, client)) {
        const bool open = co_await client->isConnectionOpen();
        if (stillCurrent(self, client) && !open)
            setIsConnectionLost(true);
    }
    co_return failure->text;
}

QCoro::Task<std::optional<SessionManager::Failure>> SessionManager::attempt(QFuture<void> operation)
{
    std::optional<Failure> failure;
    try {
        co_await operation;
    } catch (...) {
        const std::exception_ptr thrown = std::current_exception();
        failure = Failure {failureText(thrown)};
        // Thrown again to learn its type. Exceptions other than FTPError keep the sentence from
        // failureText.
        try {
            std::rethrow_exception(thrown);
        } catch (const FTPError &error) {
            // The sentence around it says what was asked; the server's reply says why not.
            if (error.errorCase() == FTPError::Case::serverError)
                failure->text = error.message();
            // These only raise the suspicion; onServer decides by asking the client.
            failure->mayHaveLostConnection = error.errorCase() == FTPError::Case::notConnected
                || error.errorCase() == FTPError::Case::connectionFailed
                || error.errorCase() == FTPError::Case::authenticationFailed;
        } catch (...) { }
    }
    co_return failure;
}

// Logs in again with the same client, so its configuration and prompter serve again, and answers
// the prompter has kept needn't be asked for twice.
QCoro::Task<std::optional<QString>> SessionManager::reconnect(ClientPointer client)
{
    QPointer<SessionManager> self(this);
    const QString path = m_currentPath;
    // Ends what is left of the closed connection; the client then logs in afresh.
    co_await client->disconnect();
    std::optional<QString> failure = co_await failureOf(client->connect());
    // A fresh login doesn't begin in the folder on show, and listing takes no path, so the folder
    // has to be entered again.
    if (!failure)
        failure = co_await failureOf(client->changeDirectory(path));
    // After a failure the flag stays up, and the next operation tries to reconnect once more.
    if (!failure && stillCurrent(self, client))
        setIsConnectionLost(false);
    co_return failure;
}

QCoro::Task<> SessionManager::checkConnection()
{
    const ClientPointer client = m_client;
    // An operation under way reports a loss itself, and a loss already known waits for the next
    // operation.
    if (!client || !m_isConnected || m_isConnectionLost || m_isLoading)
        co_return;
    QPointer<SessionManager> self(this);
    const bool open = co_await client->isConnectionOpen();
    // Only marks the loss; no login starts until the user does something.
    if (stillCurrent(self, client) && !open)
        setIsConnectionLost(true);
}

void SessionManager::handleUploadsFinished(
    const ConnectionConfiguration &server, const QString &directory)
{
    if (!m_client || !m_isConnected)
        return;
    // Uploads run on connections of their own, so the server is recognised by host, port and user
    // name, not by its client.
    const ConnectionConfiguration &current = m_client->configuration();
    if (server.host != current.host || server.port != current.port
        || server.username != current.username)
        return;
    // Drops trailing slashes but keeps the root: "/pub//" becomes "/pub", and "/" stays "/".
    const auto normalised = [](QString path) {
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        return path;
    };
    if (normalised(directory) == normalised(m_currentPath))
        loadDirectory();
}

// Takes the guard instead of using this, because the session may be gone when a coroutine wakes.
// The caller's copy keeps its client alive, so no newer client can have the same address.
bool SessionManager::stillCurrent(const QPointer<SessionManager> &self, const ClientPointer &client)
{
    return self && self->m_client == client;
}

bool SessionManager::stillPending(const QPointer<SessionManager> &self, const ClientPointer &client)
{
    return self && self->m_pendingClient == client;
}

void SessionManager::settleStale(const QPointer<SessionManager> &self)
{
    // A newer connection owns the flag; after a disconnect nothing else will clear it.
    if (self && !self->m_client)
        self->setIsLoading(false);
}

QString SessionManager::remotePath(const QString &name) const
{
    return joinedRemotePath(m_currentPath, name);
}

void SessionManager::setIsConnected(bool isConnected)
{
    if (m_isConnected == isConnected)
        return;
    m_isConnected = isConnected;
    Q_EMIT isConnectedChanged();
}

void SessionManager::setCurrentPath(const QString &path)
{
    if (m_currentPath == path)
        return;
    m_currentPath = path;
    Q_EMIT currentPathChanged();
}

void SessionManager::setEntries(const QList<RemoteEntry> &entries)
{
    // A refresh that brings the same entries in the same order stays silent; a different order
    // counts as a change.
    if (m_entries == entries)
        return;
    m_entries = entries;
    Q_EMIT entriesChanged();
}

void SessionManager::setIsLoading(bool isLoading)
{
    if (m_isLoading == isLoading)
        return;
    m_isLoading = isLoading;
    Q_EMIT isLoadingChanged();
}

void SessionManager::setError(const std::optional<QString> &error)
{
    setFailure(error, std::nullopt);
}

void SessionManager::setError(const ErrorContext &context, const QString &failure)
{
    // Both texts go in with one call, so a "%2" in a folder's name is left as it is; with two
    // calls in a row the failure would land inside the name.
    setFailure(tr("%1: %2").arg(context.doing, failure), std::nullopt, context.title);
}

SessionManager::ErrorContext SessionManager::removalContext(
    const RemoteEntry &entry, const QString &directory)
{
    if (entry.kind == RemoteEntry::Kind::directory)
        return {tr("Could Not Delete"),
            tr("Could not delete the folder \"%1\" in %2").arg(entry.name, directory)};
    return {tr("Could Not Delete"),
        tr("Could not delete the file \"%1\" in %2").arg(entry.name, directory)};
}

QString SessionManager::siteLabel(const Site &site)
{
    const QString address = tr("%1:%2").arg(site.host).arg(site.port);
    // A site called Work on host h and port 21 reads "Work" (h:21); without a name it is just
    // h:21.
    return site.name.isEmpty() ? address : tr("\"%1\" (%2)").arg(site.name, address);
}

// The server is stored before the error is notified, so that a view reacting to the error
// already sees whether a certificate can be trusted.
void SessionManager::setFailure(const std::optional<QString> &error,
    const std::optional<UntrustedServer> &server, const QString &title,
    const std::optional<ChangedHostKey> &changed)
{
    // Overwritten on every call, also with nothing, so an offered certificate or key lasts no
    // longer than the error it came with.
    m_untrustedServer = server;
    m_changedHostKey = changed;
    // A title never stands without an error.
    const QString newTitle = error ? title : QString();
    if (m_error != error || m_errorTitle != newTitle) {
        m_error = error;
        m_errorTitle = newTitle;
        Q_EMIT errorChanged();
    }
}

void SessionManager::setConnectionIdentity(const std::optional<ServerIdentity> &identity)
{
    if (m_connectionIdentity == identity)
        return;
    m_connectionIdentity = identity;
    Q_EMIT connectionIdentityChanged();
}

void SessionManager::setIsConnecting(bool isConnecting)
{
    if (m_isConnecting == isConnecting)
        return;
    m_isConnecting = isConnecting;
    Q_EMIT isConnectingChanged();
}

void SessionManager::setIsConnectionLost(bool isLost)
{
    if (m_isConnectionLost == isLost)
        return;
    m_isConnectionLost = isLost;
    Q_EMIT isConnectionLostChanged();
}

void SessionManager::setConnectingSite(const std::optional<Site> &site)
{
    if (m_connectingSite == site)
        return;
    m_connectingSite = site;
    Q_EMIT connectingSiteChanged();
}

// Takes over only the name and colour of the saved site. Host, port and login stay those the
// connection was made with, even if the saved site now has others.
void SessionManager::followSavedSite(const Site &saved)
{
    if (!m_currentSite || m_currentSite->id != saved.id)
        return;
    Site shown = *m_currentSite;
    shown.name = saved.name;
    shown.color = saved.color;
    setCurrentSite(shown);
}

void SessionManager::setCurrentSite(const std::optional<Site> &site)
{
    if (m_currentSite == site)
        return;
    m_currentSite = site;
    Q_EMIT currentSiteChanged();
}

} // namespace Orvanta
