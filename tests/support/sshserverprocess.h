#pragma once

#include <optional>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "remote/connectionconfiguration.h"

namespace Orvanta::Testing {

/// Runs ssh-keygen and returns its standard output; nothing, with @p error set, on failure.
std::optional<QString> runSshKeygen(const QStringList &arguments, QString *error = nullptr);

/// @brief A throwaway SSH key pair made with ssh-keygen in a folder of the caller's.
struct SshKeyPair
{
    QString privateKeyFile;
    QString publicKeyLine;
    /// The fingerprint as OpenSSH prints it ("SHA256:...").
    QString fingerprint;
    /// Why the pair could not be made.
    QString error;

    /// An ed25519 pair in @p folder named @p name, encrypted when @p passphrase is set.
    static SshKeyPair make(
        const QString &folder, const QString &name, const QString &passphrase = {});
};

/// @brief A real OpenSSH sshd on a free loopback port with a private configuration, a
/// throwaway host key, and the suite's own user keys (one plain, one with a passphrase)
/// authorised for the user the suite runs as. Its SFTP starts in a fresh temporary folder.
/// Ready (listening) once the constructor returns with isRunning() true.
class SshServerProcess final
{
public:
    /// What the server lets its clients do besides SFTP.
    enum class Forwarding {
        none,
        /// Connections to loopback ports only (ssh -W), as a jump host does.
        toLoopback,
    };

    explicit SshServerProcess(Forwarding forwarding = Forwarding::none);
    ~SshServerProcess();

    SshServerProcess(const SshServerProcess &) = delete;
    SshServerProcess &operator=(const SshServerProcess &) = delete;

    bool isRunning() const { return m_running; }
    QString startError() const { return m_startError; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    /// The local folder the SFTP session starts in.
    QString rootPath() const;
    const SshKeyPair &hostKey() const { return m_hostKey; }
    const SshKeyPair &userKey() const { return m_userKey; }
    const SshKeyPair &encryptedUserKey() const { return m_encryptedUserKey; }
    static QString passphrase() { return QStringLiteral("correct horse"); }
    /// A known-hosts file that holds the server's key under "[127.0.0.1]:port".
    QString knownHostsFile() const;
    /// How a client logs in here as the user the suite runs as: SFTP with the suite's user
    /// key, this server's known-hosts file, and a file of Orvanta's own in the scratch folder.
    ConnectionConfiguration clientConfiguration() const;
    /// A folder for the test's own files, removed with the server.
    QString scratchPath() const;

private:
    bool writeConfiguration(Forwarding forwarding);

    QTemporaryDir m_dir;
    SshKeyPair m_hostKey;
    SshKeyPair m_userKey;
    SshKeyPair m_encryptedUserKey;
    quint16 m_port = 0;
    bool m_running = false;
    QString m_startError;
    QProcess m_process;
};

/// @brief A private ssh-agent on a socket in a temporary folder, holding one key.
class SshAgentProcess final
{
public:
    explicit SshAgentProcess(const QString &privateKeyFile);
    ~SshAgentProcess();

    SshAgentProcess(const SshAgentProcess &) = delete;
    SshAgentProcess &operator=(const SshAgentProcess &) = delete;

    bool isRunning() const { return m_running; }
    QString startError() const { return m_startError; }
    QString socketPath() const;

private:
    QTemporaryDir m_dir;
    bool m_running = false;
    QString m_startError;
    QProcess m_process;
};

/// Stops a process started by a fixture: terminate, then kill.
void stopProcess(QProcess &process);

} // namespace Orvanta::Testing
