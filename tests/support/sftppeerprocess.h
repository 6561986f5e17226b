#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "support/sshserverprocess.h"

namespace Orvanta::Testing {

/// @brief The paramiko SSH server of sftppeer.py on a free loopback port: logins with the
/// user "orvanta" and the password "secret" (by password or keyboard-interactive, as @p auth
/// lists them), SFTP over a fresh temporary folder, misbehaving as @p mode says (see the
/// script). Ready once the constructor returns with isRunning() true.
class SftpPeerProcess final
{
public:
    explicit SftpPeerProcess(const QString &mode = QStringLiteral("normal"),
        const QString &auth = QStringLiteral("password,keyboard-interactive"));
    ~SftpPeerProcess();

    SftpPeerProcess(const SftpPeerProcess &) = delete;
    SftpPeerProcess &operator=(const SftpPeerProcess &) = delete;

    bool isRunning() const { return m_running; }
    QString startError() const { return m_startError; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString user() const { return QStringLiteral("orvanta"); }
    QString password() const { return QStringLiteral("secret"); }
    /// The keyboard-interactive round asks for the password, then this (shown as typed).
    QString colour() const { return QStringLiteral("blue"); }
    QString rootPath() const;
    QString scratchPath() const;
    const SshKeyPair &hostKey() const { return m_hostKey; }
    /// A known-hosts file that holds the server's key under "[127.0.0.1]:port".
    QString knownHostsFile() const;

private:
    QTemporaryDir m_dir;
    SshKeyPair m_hostKey;
    quint16 m_port = 0;
    bool m_running = false;
    QString m_startError;
    QProcess m_process;
};

} // namespace Orvanta::Testing
