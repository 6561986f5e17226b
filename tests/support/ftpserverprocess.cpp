/*
 * Runs a real FTP server as a child process for a test and finds out which port it got. The
 * constructor makes the served folder and starts one of two servers: the Python one prints its
 * port on standard output, while vsftpd's port is looked up in the kernel's tables under /proc.
 * Both paths end in one probe connection, and its result becomes m_running. A start that fails
 * leaves m_running false and a text in m_startError. The destructor ends the child and waits for
 * it.
 */
#include "support/ftpserverprocess.h"

#include <optional>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QTcpSocket>

#include <unistd.h>

namespace Orvanta::Testing {

namespace {

QString supportPath(const char *name)
{
    // ORVANTA_TEST_SUPPORT_DIR has to be a string literal, because it is joined to the slash at
    // compile time.
    return QStringLiteral(ORVANTA_TEST_SUPPORT_DIR "/") + QLatin1String(name);
}

// The port of the socket that process pid listens on over TCP (IPv6 when v6), once it
// listens; the kernel's tables join the process's socket descriptors to the ports.
std::optional<quint16> listeningPortOf(qint64 pid, bool v6)
{
    QSet<QByteArray> sockets;
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(pid);
    // The entries are links whose targets, such as socket:[12345], are no real paths; QDir lists
    // such broken links only with the System filter.
    for (const QString &name : QDir(descriptors).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray link = QFile::encodeName(descriptors + u'/' + name);
        // readlink() adds no terminator and returns -1 on failure, as when the descriptor was
        // closed after the listing. The view below therefore takes its length from the result and
        // is empty on failure.
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        const QByteArrayView text(target, length > 0 ? length : 0);
        // For "socket:[12345]", 14 characters long, this takes 14 - 9 = 5 characters from position
        // 8: the inode "12345".
        if (text.startsWith("socket:[") && text.endsWith(']'))
            sockets.insert(text.sliced(8, text.size() - 9).toByteArray());
    }
    QFile table(QLatin1String(v6 ? "/proc/net/tcp6" : "/proc/net/tcp"));
    // No result means "not yet" to startVsftpd(), which asks again until its deadline.
    if (sockets.isEmpty() || !table.open(QIODevice::ReadOnly))
        return std::nullopt;
    table.readLine(); // the column titles
    while (!table.atEnd()) {
        // sl local_address rem_address st tx_queue:rx_queue tr:when retrnsmt uid timeout inode
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        constexpr qsizetype inodeField = 9;
        // State 0A is a listening socket, which leaves out connections; the inode test leaves out
        // the listeners of other processes.
        if (fields.size() <= inodeField || fields[3] != "0A"
            || !sockets.contains(fields[inodeField]))
            continue;
        bool ok = false;
        // Address and port are hexadecimal: "0100007F:0015" gives "0015", which is port 21.
        const uint port = fields[1].mid(fields[1].lastIndexOf(':') + 1).toUInt(&ok, 16);
        if (ok)
            return quint16(port);
    }
    return std::nullopt;
}

} // namespace

FtpServerProcess::FtpServerProcess(Kind kind, const QString &listenAddress,
    const std::optional<Tls> &tls, int maxConnectionsPerAddress, bool allowsChmod)
    : m_kind(kind)
    , m_tls(tls)
    , m_maxConnectionsPerAddress(maxConnectionsPerAddress)
    , m_allowsChmod(allowsChmod)
    , m_host(listenAddress)
{
    if (!m_dir.isValid()) {
        m_startError = QStringLiteral("cannot create a temporary directory");
        return;
    }
    QDir().mkpath(rootPath());
    // The port line is read from standard output and the failure texts from standard error;
    // merged, a warning could be taken for the port.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    if (kind != Kind::vsftpd)
        startPyftpdlib();
    else
        startVsftpd();
}

FtpServerProcess::~FtpServerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        // A child that reads its standard input sees it end here. terminate() then asks it to
        // stop, and after three seconds kill() forces it.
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
    // A subfolder, so that vsftpd's work folder lies beside the served tree and not inside it.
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
    if (m_kind == Kind::stockPyftpdlib)
        arguments << QStringLiteral("--stock-mlsd");
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_startError = QStringLiteral("pyftpdlib did not start: ") + m_process.errorString();
        return;
    }
    QDeadlineTimer deadline(15000);
    // The wait can end with only part of a line, so it repeats until a whole line is there, the
    // time is up or the process has ended.
    while (!m_process.canReadLine() && !deadline.hasExpired()
        && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    bool ok = false;
    // ok is false for an empty line, for text that is no number and for a number above 65535.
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
    // setProcessEnvironment() replaces the child's whole environment, so the additions start from
    // a copy of this process's own; otherwise PATH and the rest would be missing.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (m_maxConnectionsPerAddress > 0)
        environment.insert(
            QStringLiteral("MAX_PER_IP"), QString::number(m_maxConnectionsPerAddress));
    if (!m_allowsChmod)
        environment.insert(QStringLiteral("CHMOD_ENABLE"), QStringLiteral("NO"));
    if (m_tls) {
        environment.insert(QStringLiteral("TLS_CERT"), m_tls->certificateFile);
        environment.insert(QStringLiteral("TLS_KEY"), m_tls->keyFile);
        if (m_tls->tls12Only)
            environment.insert(QStringLiteral("TLS_MAX"), QStringLiteral("1.2"));
        if (m_tls->implicit)
            environment.insert(QStringLiteral("TLS_IMPLICIT"), QStringLiteral("1"));
    }
    m_process.setProcessEnvironment(environment);
    // Port 0: the kernel gives vsftpd a port no other socket holds, and the port is read
    // back from the kernel. A port chosen here and handed over would be free for anyone in
    // between: a scripted peer could listen on it and take vsftpd's readiness probe for its
    // own client, or its data connection.
    m_process.start(supportPath("vsftpd-run.sh"),
        {m_dir.path() + QStringLiteral("/work"), rootPath(), QStringLiteral("0"), user(),
            password(), m_host});
    if (!m_process.waitForStarted(10000)) {
        m_startError = QStringLiteral("vsftpd did not start: ") + m_process.errorString();
        return;
    }
    const QDeadlineTimer deadline(15000);
    std::optional<quint16> port;
    // The look-up uses the id of the started script, so the script has to turn into the server
    // (exec) instead of starting it as a child. A colon in the host selects the IPv6 table.
    // waitForFinished(20) is also the pause between two looks, and it returns true when the
    // process ends early.
    while (!(port = listeningPortOf(m_process.processId(), m_host.contains(u':')))) {
        if (deadline.hasExpired() || m_process.waitForFinished(20)) {
            m_startError = QStringLiteral("vsftpd did not listen: ")
                + QString::fromUtf8(m_process.readAllStandardError());
            return;
        }
    }
    m_port = *port;
    m_running = waitForGreeting();
}

// For vsftpd the expected greeting names this object's own work folder, so another server that
// answers on the port is not taken for this one.
bool FtpServerProcess::waitForGreeting()
{
    // The server listens on its own port by now: one connection tells whether it serves.
    const QByteArray expected = m_kind == Kind::vsftpd
        ? "220 vsftpd in " + QFile::encodeName(m_dir.path() + QStringLiteral("/work"))
        : QByteArray("220");
    // One deadline covers connecting and reading; each wait gets what is left of it.
    const QDeadlineTimer deadline(15000);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(m_host), m_port);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        m_startError = QStringLiteral("cannot connect to the server: ") + socket.errorString();
        return false;
    }
    // An implicit TLS server says nothing before the handshake: listening is ready.
    if (m_tls && m_tls->implicit)
        return true;
    // Ends on a whole line, on the deadline or when the server closes. In the last two cases
    // readLine() returns what has arrived, perhaps nothing, and the prefix test decides.
    while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) { }
    const QByteArray greeting = socket.readLine();
    if (greeting.startsWith(expected))
        return true;
    m_startError = QStringLiteral("no 220 greeting within 15 seconds: ")
        + QString::fromUtf8(greeting + m_process.readAllStandardError());
    return false;
}

} // namespace Orvanta::Testing
