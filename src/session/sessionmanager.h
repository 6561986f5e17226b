#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include "remote/remoteclient.h"
#include "session/connectionlog.h"
#include "remote/remoteentry.h"
#include "remote/serveridentity.h"
#include "session/credentialrequests.h"
#include "sites/site.h"

namespace Orvanta {

class TransferCancellation;
class TransferManager;

/// @brief A server a connect refused for what identifies it, which the user may choose to
/// trust: a certificate (pinned in the site) or a host key no known-hosts file holds (added
/// to Orvanta's own known-hosts file).
struct UntrustedServer
{
    Site site;
    ServerIdentity identity;

    const CertificateInfo *certificate() const { return std::get_if<CertificateInfo>(&identity); }
    const HostKeyInfo *hostKey() const { return std::get_if<HostKeyInfo>(&identity); }

    friend bool operator==(const UntrustedServer &, const UntrustedServer &) = default;
};

/// @brief A server whose host key differs from the one a known-hosts file holds for it:
/// refused before any authentication, and never one button away from being trusted.
struct ChangedHostKey
{
    Site site;
    HostKeyInfo offered;
    /// The key known before, with the file that holds it.
    HostKeyInfo known;

    friend bool operator==(const ChangedHostKey &, const ChangedHostKey &) = default;
};

/// @brief The known-hosts files an SFTP connection consults.
struct KnownHostsFiles
{
    /// Read only; nothing: the engine's defaults (~/.ssh/known_hosts, then
    /// /etc/ssh/ssh_known_hosts).
    std::optional<QStringList> system;
    /// Orvanta's own, the only one ever written: by default "Orvanta/known_hosts" in the
    /// user's data folder, beside the site file.
    QString own;
};

/// @brief The observable model of the server connection: whether a site is connected,
/// which one, the current remote directory with its listing, whether an operation is under
/// way and the text of the last failure. Operations never throw or return results; every
/// outcome lands in the properties, each of which notifies only when its value changes.
///
/// An operation whose connection has been replaced (by a newer connect or a disconnect)
/// before it resumes writes none of its results, so one server's results never show up
/// under another's. Lives on the main thread; asynchronous operations resume there.
class SessionManager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    Q_PROPERTY(QList<Orvanta::RemoteEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY errorChanged)
    Q_PROPERTY(std::optional<Orvanta::Site> currentSite READ currentSite NOTIFY currentSiteChanged)
    Q_PROPERTY(bool hasCurrentSite READ hasCurrentSite NOTIFY currentSiteChanged)
    Q_PROPERTY(bool showsHiddenFiles READ showsHiddenFiles WRITE setShowsHiddenFiles NOTIFY
            showsHiddenFilesChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY isConnectingChanged)
    Q_PROPERTY(std::optional<Orvanta::Site> connectingSite READ connectingSite NOTIFY
            connectingSiteChanged)
    Q_PROPERTY(bool isConnectionLost READ isConnectionLost NOTIFY isConnectionLostChanged)

public:
    explicit SessionManager(TransferManager &transferManager, QObject *parent = nullptr);
    ~SessionManager() override;
    Q_DISABLE_COPY_MOVE(SessionManager)

    bool isConnected() const { return m_isConnected; }
    const QString &currentPath() const { return m_currentPath; }
    const QList<RemoteEntry> &entries() const { return m_entries; }
    bool isLoading() const { return m_isLoading; }
    /// True from the start of connect() until the new site's first listing has arrived,
    /// the attempt has failed or it was cancelled.
    bool isConnecting() const { return m_isConnecting; }
    /// The site being reached while isConnecting; the current connection (currentSite and
    /// everything shown of it) stays until the new one has logged in.
    const std::optional<Site> &connectingSite() const { return m_connectingSite; }
    /// The server has closed the connection (an idle timeout, a reset). The next action
    /// connects again once by itself, returns to currentPath and then runs.
    bool isConnectionLost() const { return m_isConnectionLost; }
    const std::optional<QString> &error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    /// The error's text, empty when there is none: what was being done and where, then what
    /// happened ("Could not create the folder "x" in /pub: 550 File exists.").
    QString errorText() const { return m_error.value_or(QString()); }
    /// The failed action, to title the error by ("Could Not Create Folder"); empty when
    /// there is no error.
    const QString &errorTitle() const { return m_errorTitle; }
    /// The server whose certificate or host key the last connect refused; set together
    /// with the error (and notified before it), cleared with it.
    const std::optional<UntrustedServer> &untrustedServer() const { return m_untrustedServer; }
    /// The server whose host key the last connect found changed; set and cleared as
    /// untrustedServer().
    const std::optional<ChangedHostKey> &changedHostKey() const { return m_changedHostKey; }
    /// The questions the engines ask while they log in (passphrases, passwords,
    /// keyboard-interactive prompts), for the views to answer.
    CredentialRequests &credentialRequests() { return m_credentials; }
    void setKnownHostsFiles(KnownHostsFiles files) { m_knownHostsFiles = std::move(files); }
    const KnownHostsFiles &knownHostsFiles() const { return m_knownHostsFiles; }
    using ClientFactory
        = std::function<std::shared_ptr<RemoteClient>(ConnectionConfiguration configuration)>;
    /// Where connect() gets its clients: createRemoteClient unless a test says otherwise.
    void setClientFactory(ClientFactory factory) { m_clientFactory = std::move(factory); }
    /// What identifies the server while connected: the certificate the connection is
    /// encrypted with over TLS, the host key over SFTP; nothing over plain FTP.
    const std::optional<ServerIdentity> &connectionIdentity() const { return m_connectionIdentity; }
    const std::optional<Site> &currentSite() const { return m_currentSite; }
    /// What the connections of the latest connect sent and received, the transfers' too.
    ConnectionLog &log() { return m_log; }
    bool hasCurrentSite() const { return m_currentSite.has_value(); }
    /// Off (the default), entries whose names start with "." are left out of every listing;
    /// on, listings ask the server for them too. A change lists the directory again.
    bool showsHiddenFiles() const { return m_showsHiddenFiles; }
    void setShowsHiddenFiles(bool shows);

    /// Logs in to @p site on a connection of its own; only once that has worked does it
    /// replace the current connection. A failure or a cancel leaves the current one as it
    /// was; a newer connect replaces an attempt still under way. With @p trustedHostKey (a
    /// fingerprint the user has just accepted), an SFTP server offering exactly that key is
    /// trusted and the key added to the own known-hosts file.
    QCoro::Task<> connect(
        Site site, QString password, std::optional<QString> trustedHostKey = std::nullopt);
    /// Stops the attempt of connect() under way: its connection is cut at once.
    void cancelConnect();
    QCoro::Task<> loadDirectory();
    /// @p path is sent unchanged and becomes currentPath as given.
    QCoro::Task<> navigate(QString path);
    QCoro::Task<> refresh();
    /// Opens a directory entry; a file entry is left alone.
    QCoro::Task<> open(RemoteEntry entry);
    QCoro::Task<> remove(RemoteEntry entry);
    /// Renames the entry within the current directory. When the listing shows another entry
    /// named @p newName, nothing is sent unless @p replacing says the user agreed to replace
    /// it; the error then says that the name is taken.
    QCoro::Task<> rename(RemoteEntry entry, QString newName, bool replacing = false);
    /// The listed entry other than @p entry that a rename to @p newName would replace.
    std::optional<RemoteEntry> entryRenamingWouldReplace(
        const RemoteEntry &entry, const QString &newName) const;
    /// Deletes the entries one after another, stopping at the first failure, then lists the
    /// directory again (also after a failure, since some may be gone).
    QCoro::Task<> removeAll(QList<RemoteEntry> entries);
    /// Creates a folder of this name in the current directory (MKD), then lists it again.
    QCoro::Task<> makeDirectory(QString name);
    /// Sets the permission bits of @p entry of the folder @p directory to @p mode, then
    /// lists the current directory again; a refusal is the error, as for every change.
    QCoro::Task<> setPermissions(QString directory, RemoteEntry entry, int mode);
    /// Returns at once, stopping a connect under way; the connection is ended and the state
    /// cleared on a later turn of the event loop, for whichever client is current then.
    void disconnect();
    void clearError();
    /// The current site was saved or edited as @p saved (the same id): what names it (its
    /// name and colour) follows at once; the connection stays as it is.
    void followSavedSite(const Site &saved);
    /// How often an idle connection is checked for having been closed by the server.
    void setConnectionCheckInterval(std::chrono::milliseconds interval);

Q_SIGNALS:
    void isConnectedChanged();
    void currentPathChanged();
    void entriesChanged();
    void isLoadingChanged();
    void errorChanged();
    void currentSiteChanged();
    void connectionIdentityChanged();
    void showsHiddenFilesChanged();
    void isConnectingChanged();
    void connectingSiteChanged();
    void isConnectionLostChanged();

private:
    using ClientPointer = std::shared_ptr<RemoteClient>;

    /// What an operation was doing, for its failure: the title and the sentence's start.
    struct ErrorContext
    {
        QString title;
        QString doing;
    };
    static ErrorContext removalContext(const RemoteEntry &entry, const QString &directory);
    /// ""Name" (host:port)", or the address alone for a site without a name.
    static QString siteLabel(const Site &site);

    /// A failure's text (a server's refusal as its reply alone), and whether it may have
    /// cost the connection.
    struct Failure
    {
        QString text;
        bool mayHaveLostConnection = false;
    };
    /// Runs an operation on the server. When the connection is known to be lost, it first
    /// connects again (once); one the server closed while idle the engine opens again
    /// itself. A failure that may have cost the connection (a reconnect refused at the
    /// login too) is checked, so that the next action knows.
    /// The operation is held by the caller, which awaits it.
    QCoro::Task<std::optional<QString>> onServer(
        ClientPointer client, const std::function<QFuture<void>()> &operation);
    QCoro::Task<std::optional<Failure>> attempt(QFuture<void> operation);
    /// Connects the client again and returns to currentPath; the failure's text if not.
    QCoro::Task<std::optional<QString>> reconnect(ClientPointer client);
    QCoro::Task<> checkConnection();
    void handleUploadsFinished(const ConnectionConfiguration &server, const QString &directory);

    QCoro::Task<bool> loadListing(ClientPointer client);
    /// Awaits a change on the server made while isLoading is set: true when it worked and
    /// the client is still current; otherwise the failure or the staleness is settled.
    QCoro::Task<bool> changeWorked(
        ClientPointer client, const std::function<QFuture<void>()> &change, ErrorContext context);
    /// Reloads the listing after a change, then clears isLoading unless the client changed.
    QCoro::Task<> finishWithListing(ClientPointer client);
    QCoro::Task<> endConnection();
    static bool stillCurrent(const QPointer<SessionManager> &self, const ClientPointer &client);
    /// True while @p client is the attempt of the connect under way.
    static bool stillPending(const QPointer<SessionManager> &self, const ClientPointer &client);
    void abandonPendingConnect();
    static void settleStale(const QPointer<SessionManager> &self);
    QString remotePath(const QString &name) const;

    void setIsConnected(bool isConnected);
    void setCurrentPath(const QString &path);
    void setEntries(const QList<RemoteEntry> &entries);
    void setIsLoading(bool isLoading);
    void setError(const std::optional<QString> &error);
    void setError(const ErrorContext &context, const QString &failure);
    void setFailure(const std::optional<QString> &error,
        const std::optional<UntrustedServer> &server, const QString &title = {},
        const std::optional<ChangedHostKey> &changed = std::nullopt);
    ConnectionConfiguration configurationFor(
        const Site &site, const QString &password, const std::optional<QString> &trustedHostKey);
    void setConnectionIdentity(const std::optional<ServerIdentity> &identity);
    void setCurrentSite(const std::optional<Site> &site);
    void setIsConnecting(bool isConnecting);
    void setConnectingSite(const std::optional<Site> &site);
    void setIsConnectionLost(bool isLost);

    TransferManager &m_transferManager;
    ClientPointer m_client;
    /// The connection of a connect still logging in, and what cuts it.
    ClientPointer m_pendingClient;
    std::shared_ptr<TransferCancellation> m_pendingCancellation;
    std::optional<Site> m_connectingSite;
    bool m_isConnected = false;
    QString m_currentPath = QStringLiteral("/");
    QList<RemoteEntry> m_entries;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    QString m_errorTitle;
    std::optional<UntrustedServer> m_untrustedServer;
    std::optional<ChangedHostKey> m_changedHostKey;
    CredentialRequests m_credentials;
    KnownHostsFiles m_knownHostsFiles;
    ClientFactory m_clientFactory;
    std::optional<ServerIdentity> m_connectionIdentity;
    std::optional<Site> m_currentSite;
    ConnectionLog m_log;
    bool m_showsHiddenFiles = false;
    bool m_isConnecting = false;
    bool m_isConnectionLost = false;
    QTimer m_connectionCheck;
};

} // namespace Orvanta
