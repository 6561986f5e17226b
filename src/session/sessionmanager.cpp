#include "session/sessionmanager.h"

#include <exception>
#include <utility>

#include <QTimer>

#include <QCoroFuture>

#include "ftp/failuretext.h"
#include "ftp/ftpclient.h"
#include "transfers/transfermanager.h"

namespace Orvanta {

namespace {

FTPClient::Configuration configurationFor(const Site &site, const QString &password)
{
    FTPClient::Configuration configuration;
    configuration.host = site.host;
    configuration.port = site.port;
    configuration.username = site.username;
    configuration.password = password;
    configuration.security = site.security;
    configuration.pinnedCertificate = site.pinnedCertificate;
    return configuration;
}

/// Awaits an operation that returns nothing; gives the failure's text when it failed.
QCoro::Task<std::optional<QString>> failureOf(QFuture<void> operation)
{
    std::optional<QString> failure;
    try {
        co_await operation;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    co_return failure;
}

QString joinedPath(const QString &directory, const QString &name)
{
    return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
}

} // namespace

SessionManager::SessionManager(TransferManager &transferManager, QObject *parent)
    : QObject(parent)
    , m_transferManager(transferManager)
{ }

SessionManager::~SessionManager() = default;

QCoro::Task<> SessionManager::connect(Site site, QString password)
{
    QPointer<SessionManager> self(this);
    setIsLoading(true);
    setError(std::nullopt);
    setConnectionCertificate(std::nullopt);
    const ClientPointer client = FTPClient::create(configurationFor(site, password));
    m_client = client;
    setCurrentSite(site);
    m_transferManager.setClient(client);

    std::optional<QString> failure;
    std::optional<CertificateInfo> refused;
    try {
        co_await client->connect();
    } catch (...) {
        failure = failureText(std::current_exception());
        refused = refusedCertificate(std::current_exception());
    }
    if (!failure && stillCurrent(self, client))
        failure = co_await failureOf(client->changeDirectory(QStringLiteral("/")));
    if (!stillCurrent(self, client)) {
        settleStale(self);
        co_return;
    }
    if (failure) {
        setFailure(failure,
            refused ? std::optional<UntrustedServer>(UntrustedServer {site, *refused})
                    : std::nullopt);
        // The clean-up ends only this failed connection, never one begun after it.
        QTimer::singleShot(0, this, [this, client] { endConnection(client); });
        setIsLoading(false);
        co_return;
    }
    setCurrentPath(QStringLiteral("/"));
    setIsConnected(true);
    const std::optional<CertificateInfo> certificate = co_await client->serverCertificate();
    if (!stillCurrent(self, client)) {
        settleStale(self);
        co_return;
    }
    setConnectionCertificate(certificate);
    co_await finishWithListing(client);
}

QCoro::Task<> SessionManager::loadDirectory()
{
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    co_await loadListing(client);
}

QCoro::Task<> SessionManager::navigate(QString path)
{
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    setIsLoading(true);
    const QFuture<void> change = client->changeDirectory(path);
    if (!co_await changeWorked(client, change))
        co_return;
    setCurrentPath(path);
    co_await finishWithListing(client);
}

QCoro::Task<> SessionManager::refresh()
{
    co_await loadDirectory();
}

QCoro::Task<> SessionManager::open(RemoteEntry entry)
{
    if (entry.kind == RemoteEntry::Kind::directory)
        co_await navigate(remotePath(entry.name));
}

QCoro::Task<> SessionManager::remove(RemoteEntry entry)
{
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    setIsLoading(true);
    const QString path = remotePath(entry.name);
    const bool isDirectory = entry.kind == RemoteEntry::Kind::directory;
    const QFuture<void> change = client->remove(path, isDirectory);
    if (co_await changeWorked(client, change))
        co_await finishWithListing(client);
}

QCoro::Task<> SessionManager::rename(RemoteEntry entry, QString newName)
{
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    const QString oldPath = remotePath(entry.name);
    const QString newPath = remotePath(newName);
    setIsLoading(true);
    const QFuture<void> change = client->rename(oldPath, newPath);
    if (co_await changeWorked(client, change))
        co_await finishWithListing(client);
}

QCoro::Task<> SessionManager::removeAll(QList<RemoteEntry> entries)
{
    const ClientPointer client = m_client;
    if (!client || entries.isEmpty())
        co_return;
    QPointer<SessionManager> self(this);
    setIsLoading(true);
    const QString directory = m_currentPath;
    std::optional<QString> failure;
    for (const RemoteEntry &entry : entries) {
        const QString path = joinedPath(directory, entry.name);
        failure
            = co_await failureOf(client->remove(path, entry.kind == RemoteEntry::Kind::directory));
        if (!stillCurrent(self, client)) {
            settleStale(self);
            co_return;
        }
        if (failure)
            break;
    }
    if (failure)
        setError(failure);
    co_await finishWithListing(client);
}

QCoro::Task<> SessionManager::makeDirectory(QString name)
{
    const ClientPointer client = m_client;
    if (!client)
        co_return;
    setIsLoading(true);
    const QFuture<void> change = client->makeDirectory(remotePath(name));
    if (co_await changeWorked(client, change))
        co_await finishWithListing(client);
}

void SessionManager::setShowsHiddenFiles(bool shows)
{
    if (m_showsHiddenFiles == shows)
        return;
    m_showsHiddenFiles = shows;
    Q_EMIT showsHiddenFilesChanged();
    if (m_isConnected)
        loadDirectory();
}

QCoro::Task<bool> SessionManager::changeWorked(ClientPointer client, QFuture<void> change)
{
    QPointer<SessionManager> self(this);
    const std::optional<QString> failure = co_await failureOf(change);
    if (!stillCurrent(self, client)) {
        settleStale(self);
        co_return false;
    }
    if (failure) {
        setError(failure);
        setIsLoading(false);
        co_return false;
    }
    co_return true;
}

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
    QTimer::singleShot(0, this, [this] { endConnection(std::nullopt); });
}

void SessionManager::clearError()
{
    setError(std::nullopt);
}

QCoro::Task<bool> SessionManager::loadListing(ClientPointer client)
{
    QPointer<SessionManager> self(this);
    std::optional<QList<RemoteEntry>> listing;
    std::optional<QString> failure;
    try {
        listing = co_await client->list(m_showsHiddenFiles);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!stillCurrent(self, client))
        co_return false;
    if (listing) {
        // Many servers send hidden names to a plain LIST as well; the choice decides here.
        if (!m_showsHiddenFiles)
            listing->removeIf([](const RemoteEntry &entry) { return entry.name.startsWith(u'.'); });
        setEntries(*listing);
    } else
        setError(failure);
    co_return true;
}

QCoro::Task<> SessionManager::endConnection(std::optional<ClientPointer> expected)
{
    const ClientPointer client = m_client;
    if (expected && client != *expected)
        co_return;
    if (client) {
        QPointer<SessionManager> self(this);
        co_await client->disconnect();
        if (!stillCurrent(self, client))
            co_return;
    }
    m_client.reset();
    setConnectionCertificate(std::nullopt);
    setCurrentSite(std::nullopt);
    setIsConnected(false);
    setCurrentPath(QStringLiteral("/"));
    setEntries({});
}

bool SessionManager::stillCurrent(const QPointer<SessionManager> &self, const ClientPointer &client)
{
    return self && self->m_client == client;
}

void SessionManager::settleStale(const QPointer<SessionManager> &self)
{
    // A newer connection owns the flag; after a disconnect nothing else will clear it.
    if (self && !self->m_client)
        self->setIsLoading(false);
}

QString SessionManager::remotePath(const QString &name) const
{
    return joinedPath(m_currentPath, name);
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

// The server is stored and notified first, so that a view reacting to the error already
// sees whether a certificate can be trusted.
void SessionManager::setFailure(
    const std::optional<QString> &error, const std::optional<UntrustedServer> &server)
{
    const bool errorChanges = m_error != error;
    if (m_untrustedServer != server) {
        m_untrustedServer = server;
        Q_EMIT untrustedServerChanged();
    }
    if (errorChanges) {
        m_error = error;
        Q_EMIT errorChanged();
    }
}

void SessionManager::setConnectionCertificate(const std::optional<CertificateInfo> &certificate)
{
    if (m_connectionCertificate == certificate)
        return;
    m_connectionCertificate = certificate;
    Q_EMIT connectionCertificateChanged();
}

void SessionManager::setCurrentSite(const std::optional<Site> &site)
{
    if (m_currentSite == site)
        return;
    m_currentSite = site;
    Q_EMIT currentSiteChanged();
}

} // namespace Orvanta
