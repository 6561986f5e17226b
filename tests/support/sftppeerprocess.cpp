/*
 * Starts a Python SSH server script as a child process and prepares what a client needs to reach
 * it. The script reports its port on standard output, so the known-hosts file, which names that
 * port, is written last. A step that fails returns with m_running still false.
 */
#include "support/sftppeerprocess.h"

#include <QDir>
#include <QFile>

namespace Orvanta::Testing {

SftpPeerProcess::SftpPeerProcess(const QString &mode, const QString &auth)
{
    if (!m_dir.isValid()) {
        m_startError = QStringLiteral("cannot create a temporary directory");
        return;
    }
    QDir().mkpath(rootPath());
    QDir().mkpath(scratchPath());
    m_hostKey = SshKeyPair::make(m_dir.path(), QStringLiteral("host_ed25519"));
    if (m_hostKey.fingerprint.isEmpty()) {
        m_startError = QStringLiteral("ssh-keygen made no host key");
        return;
    }
    // Forwards the script's errors to the test's own output and leaves standard output to the port
    // line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(ORVANTA_TEST_SUPPORT_DIR "/sftppeer.py"), QStringLiteral("--host-key"),
            m_hostKey.privateKeyFile, QStringLiteral("--root"), rootPath(),
            QStringLiteral("--mode"), mode, QStringLiteral("--auth"), auth});
    if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(30000)) {
        m_startError = QStringLiteral("sftppeer.py did not start: ") + m_process.errorString();
        return;
    }
    // toUShort() rejects text that is not a number as well as values above 65535.
    bool ok = false;
    m_port = QString::fromUtf8(m_process.readLine()).trimmed().toUShort(&ok);
    if (!ok) {
        m_startError = QStringLiteral("sftppeer.py printed no port");
        return;
    }
    QFile known(knownHostsFile());
    m_running = known.open(QIODevice::WriteOnly)
        && known.write(QStringLiteral("[%1]:%2 %3\n")
                           .arg(host())
                           .arg(m_port)
                           .arg(m_hostKey.publicKeyLine.section(u' ', 0, 1))
                           .toUtf8())
            > 0;
}

SftpPeerProcess::~SftpPeerProcess()
{
    stopProcess(m_process);
}

QString SftpPeerProcess::rootPath() const
{
    return m_dir.filePath(QStringLiteral("root"));
}

QString SftpPeerProcess::scratchPath() const
{
    return m_dir.filePath(QStringLiteral("scratch"));
}

QString SftpPeerProcess::knownHostsFile() const
{
    return m_dir.filePath(QStringLiteral("known_hosts"));
}

} // namespace Orvanta::Testing
