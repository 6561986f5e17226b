#pragma once

#include <functional>

#include <QString>

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include "sftp/private/hostkeyerrors.h"
#include "sftp/private/knownhosts.h"
#include "sftp/private/sftplog.h"
#include "sftp/private/sshsettings.h"

namespace Orvanta::Private {

/// @brief One SSH connection with a session channel on the "sftp" subsystem. The constructor
/// connects (honouring ~/.ssh/config), checks the server's key against the known-hosts files
/// before anything of the login is sent, logs in as OpenSSH would (agent, key files, password,
/// keyboard-interactive) and opens the channel; it throws FTPError and leaves nothing open.
/// Blocking and not thread-safe: used on one I/O queue only.
class SshConnection final
{
public:
    /// @p onGreeting runs once the server's key is trusted, before the login.
    explicit SshConnection(
        const SshSettings &settings, const std::function<void()> &onGreeting = {});
    ~SshConnection();

    SshConnection(const SshConnection &) = delete;
    SshConnection &operator=(const SshConnection &) = delete;

    ssh_session session() const noexcept { return m_session; }
    ssh_channel channel() const noexcept { return m_channel; }
    /// The socket under the connection, for a cancel or a shutdown to cut.
    int descriptor() const noexcept { return m_descriptor; }
    const HostKeyIdentity &hostKey() const noexcept { return m_hostKey; }
    /// The known-hosts file that vouched for the key; empty when the settings' fingerprint did.
    const QString &hostKeyFile() const noexcept { return m_hostKeyFile; }
    /// The host and port connected to, after ~/.ssh/config.
    const QString &host() const noexcept { return m_host; }
    qint64 port() const noexcept { return m_port; }
    /// What tells the connection log of this connection.
    const SftpLog &log() const noexcept { return m_log; }

private:
    void configure();
    void connectToServer();
    void checkHostKey();
    void authenticate();
    bool authenticateWithKeys();
    bool authenticateWithPassword(int methods);
    bool authenticateInteractively();
    void openSftpChannel();
    /// Runs a libssh step without blocking until it is done, within the timeout,
    /// acknowledging each packet the server sends as it comes.
    int acknowledgingAtOnce(const std::function<int()> &step);
    CredentialRequest request(CredentialRequest::Kind kind) const;
    /// Asks the settings' prompt; a declined question (or no prompt) is remembered, and ends
    /// the login with FTPError::cancelled.
    std::optional<QStringList> ask(const CredentialRequest &request);
    /// The failure's text: libssh's own, or the timeout in words once the wait has lasted it.
    QString failureMessage(qint64 startedAtMilliseconds) const;
    void release() noexcept;

    static int passphraseCallback(
        const char *prompt, char *buffer, size_t length, int echo, int verify, void *self);

    const SshSettings m_settings;
    const SftpLog m_log;
    ssh_session m_session = nullptr;
    ssh_channel m_channel = nullptr;
    ssh_callbacks_struct m_callbacks {};
    int m_descriptor = -1;
    QString m_host;
    qint64 m_port = 22;
    QString m_user;
    /// What ~/.ssh/config (or its ProxyJump) runs to reach the server; empty: a socket.
    QString m_proxyCommand;
    HostKeyIdentity m_hostKey;
    QString m_hostKeyFile;
    bool m_passwordTried = false;
    bool m_declined = false;
    /// The passphrases given for key files during this login, in order.
    QList<std::pair<QString, QString>> m_passphrases;
};

/// "Timed out after 60 s", as the engine's sockets word it.
QString timeoutText(std::chrono::milliseconds timeout);

} // namespace Orvanta::Private
