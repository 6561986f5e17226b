#include "support/ftpserverprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace Orvanta::Testing {

namespace {

QString supportPath(const char *name)
{
    return QStringLiteral(ORVANTA_TEST_SUPPORT_DIR "/") + QLatin1String(name);
}

quint16 freePort(const QString &address)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress(address), 0))
        return 0;
    return probe.serverPort();
}

} // namespace

FtpServerProcess::FtpServerProcess(Kind kind, const QString &listenAddress,
    const std::optional<Tls> &tls, int maxConnectionsPerAddress)
    : m_kind(kind)
    , m_tls(tls)
    , m_maxConnectionsPerAddress(maxConnectionsPerAddress)
    , m_host(listenAddress)
{
    if (!m_dir.isValid()) {
        m_startError = QStringLiteral("cannot create a temporary directory");
        return;
    }
    QDir().mkpath(rootPath());
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    if (kind == Kind::pyftpdlib)
        startPyftpdlib();
    else
        startVsftpd();
}

FtpServerProcess::~FtpServerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

QString FtpServerProcess::rootPath() const
{
    return m_dir.path() + QStringLiteral("/root");
}

void FtpServerProcess::startPyftpdlib()
{
    QStringList arguments {supportPath("ftpserver.py"), QStringLiteral("--host"), m_host,
        QStringLiteral("--root"), rootPath(), QStringLiteral("--user"), user(),
        QStringLiteral("--password"), password()};
    if (m_tls)
        arguments << QStringLiteral("--certfile") << m_tls->certificateFile
                  << QStringLiteral("--keyfile") << m_tls->keyFile;
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_startError = QStringLiteral("pyftpdlib did not start: ") + m_process.errorString();
        return;
    }
    QDeadlineTimer deadline(15000);
    while (!m_process.canReadLine() && !deadline.hasExpired()
        && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    bool ok = false;
    m_port = QString::fromUtf8(m_process.readLine()).trimmed().toUShort(&ok);
    if (!ok) {
        m_startError = QStringLiteral("pyftpdlib printed no port: ")
            + QString::fromUtf8(m_process.readAllStandardError());
        return;
    }
    m_running = waitForGreeting();
}

void FtpServerProcess::startVsftpd()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (m_maxConnectionsPerAddress > 0)
        environment.insert(
            QStringLiteral("MAX_PER_IP"), QString::number(m_maxConnectionsPerAddress));
    if (m_tls) {
        environment.insert(QStringLiteral("TLS_CERT"), m_tls->certificateFile);
        environment.insert(QStringLiteral("TLS_KEY"), m_tls->keyFile);
        if (m_tls->tls12Only)
            environment.insert(QStringLiteral("TLS_MAX"), QStringLiteral("1.2"));
        if (m_tls->implicit)
            environment.insert(QStringLiteral("TLS_IMPLICIT"), QStringLiteral("1"));
    }
    m_process.setProcessEnvironment(environment);
    // vsftpd cannot be given port 0, so it is given a port that was free a moment ago;
    // another process may take it first, and vsftpd then exits at once without a word.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort(m_host);
        m_process.start(supportPath("vsftpd-run.sh"),
            {m_dir.path() + QStringLiteral("/work"), rootPath(), QString::number(m_port), user(),
                password(), m_host});
        if (!m_process.waitForStarted(10000)) {
            m_startError = QStringLiteral("vsftpd did not start: ") + m_process.errorString();
            return;
        }
        m_running = waitForGreeting();
        if (m_running || m_process.state() == QProcess::Running)
            return;
        m_process.waitForFinished();
        m_startError
            += QStringLiteral("(exit status %1 on port %2)").arg(m_process.exitCode()).arg(m_port);
    }
}

bool FtpServerProcess::waitForGreeting()
{
    // Another test's server may have taken vsftpd's port: only its own greeting names its
    // work folder.
    const QByteArray expected = m_kind == Kind::vsftpd
        ? "220 vsftpd in " + QFile::encodeName(m_dir.path() + QStringLiteral("/work"))
        : QByteArray("220");
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running) {
            m_startError = QStringLiteral("server exited: ")
                + QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(m_host), m_port);
        if (socket.waitForConnected(500)) {
            // An implicit TLS server says nothing before the handshake: listening is ready.
            if (m_tls && m_tls->implicit)
                return true;
            while (!socket.canReadLine() && socket.waitForReadyRead(2000)) { }
            if (socket.readLine().startsWith(expected))
                return true;
        }
        // Not listening yet, or another server answered: wait for the server to say
        // something or to exit, for a short while.
        m_process.waitForReadyRead(50);
    }
    m_startError = QStringLiteral("no 220 greeting within 15 seconds");
    return false;
}

} // namespace Orvanta::Testing
