/*
 * Plays an FTP server for tests from a handler that the test supplies. ScriptedFtpPeer accepts on
 * a thread of its own and gives the handler one ScriptedFtpConnection at a time, through which it
 * reads commands, replies, opens data connections and starts TLS. Command lines go back to the
 * peer under the connection's index, where the test's thread can read them; m_mutex guards what
 * the two threads share. A second client waits in the listen backlog until the handler for the
 * first has returned.
 */
#include "support/scriptedftppeer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/peertls.h"

namespace Orvanta::Testing {

namespace {

// Limits the wait for a readable socket, a blocking TLS read or write, and waitForHandled(), so
// that a silent client ends the script instead of hanging the test.
constexpr int giveUpMilliseconds = 20000;

bool isIPv6(const QString &address)
{
    return address.contains(u':');
}

// A listening socket on address with an ephemeral port; returns the descriptor and port.
// No SO_REUSEADDR: with it, a server binding ports by number (vsftpd's passive ports) could
// bind this one between bind() and listen() and listen first.
int listenOn(const QString &address, quint16 &port)
{
    const bool v6 = isIPv6(address);
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ADD_FAILURE() << "the scripted peer has no socket: " << std::strerror(errno);
        return -1;
    }
    // Zeroed, so the port stays 0 and bind() picks a free one; the type has room for both address
    // families.
    sockaddr_storage storage {};
    socklen_t length = 0;
    const QByteArray text = address.toLatin1();
    if (v6) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, text.constData(), &in6->sin6_addr);
        length = sizeof *in6;
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
        in4->sin_family = AF_INET;
        ::inet_pton(AF_INET, text.constData(), &in4->sin_addr);
        length = sizeof *in4;
    }
    if (::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0 || ::listen(fd, 8) != 0) {
        // Not hidden behind port 0, where the client would only see its connection refused.
        ADD_FAILURE() << "the scripted peer cannot listen on " << text.constData() << ": "
                      << std::strerror(errno);
        ::close(fd);
        return -1;
    }
    length = sizeof storage;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&storage), &length);
    port = v6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&storage)->sin6_port)
              : ntohs(reinterpret_cast<sockaddr_in *>(&storage)->sin_port);
    return fd;
}

bool waitReadable(int fd, int milliseconds)
{
    pollfd entry {fd, POLLIN, 0};
    // Also true when the other side has closed or the socket has an error; the read that follows
    // tells which.
    return ::poll(&entry, 1, milliseconds) > 0;
}

bool sendAll(int fd, QByteArrayView bytes)
{
    const char *next = bytes.data();
    qsizetype remaining = bytes.size();
    while (remaining > 0) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of SIGPIPE.
        const ssize_t sent = ::send(fd, next, size_t(remaining), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        next += sent;
        remaining -= sent;
    }
    return true;
}

// TLS reads block inside OpenSSL, so the give-up time is the socket's own timeout.
void setGiveUpTimeout(int fd)
{
    timeval value {giveUpMilliseconds / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

void closeFD(int &fd)
{
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        // A second call then does nothing, so cutData() can run again from the destructor.
        fd = -1;
    }
}

} // namespace

ScriptedFtpConnection::ScriptedFtpConnection(ScriptedFtpPeer &peer, int index, int fd)
    : m_peer(peer)
    , m_index(index)
    , m_fd(fd)
{ }

ScriptedFtpConnection::~ScriptedFtpConnection()
{
    // The control socket is not closed here: run() does that after this object is gone.
    cutData();
    closeFD(m_dataListenFD);
}

void ScriptedFtpConnection::send(QByteArrayView bytes)
{
    if (m_controlTls)
        m_controlTls->send(bytes);
    else
        sendAll(m_fd, bytes);
}

void ScriptedFtpConnection::reply(QByteArrayView line)
{
    QByteArray bytes = line.toByteArray();
    bytes.append("\r\n");
    send(bytes);
}

// Reads from the socket only while m_buffer holds no line feed, so commands that arrive together
// come out one by one: of "USER a\r\nPASS b\r\n" the first call returns "USER a" and leaves the
// rest. Nothing is returned at the end of the stream, on an error or after the give-up time.
std::optional<QByteArray> ScriptedFtpConnection::readCommand()
{
    for (;;) {
        const qsizetype lineFeed = m_buffer.indexOf('\n');
        if (lineFeed >= 0) {
            QByteArray line = m_buffer.left(lineFeed);
            m_buffer.remove(0, lineFeed + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            // Recorded before any reply to it, so a test whose client has its answer already finds
            // the command in commands().
            m_peer.record(m_index, line);
            return line;
        }
        if (m_controlTls) {
            const QByteArray received = m_controlTls->receive();
            if (received.isEmpty())
                return std::nullopt;
            m_buffer.append(received);
            continue;
        }
        if (!waitReadable(m_fd, giveUpMilliseconds))
            return std::nullopt;
        char block[4096];
        const ssize_t received = ::read(m_fd, block, sizeof block);
        if (received <= 0)
            return std::nullopt;
        m_buffer.append(block, received);
    }
}

// The reply is the same whatever the command was; a test checks the commands afterwards through
// the peer.
bool ScriptedFtpConnection::answer(QByteArrayView line)
{
    if (!readCommand())
        return false;
    reply(line);
    return true;
}

void ScriptedFtpConnection::login()
{
    // The greeting goes out unasked; the three answers then match loginLines().
    reply("220 Scripted peer ready");
    answer("331 Password required");
    answer("230 Logged in");
    answer("200 Type set to I");
}

void ScriptedFtpConnection::answerFeatures(QByteArrayView features)
{
    // The features are sent as they are, so each of their lines has to bring its own CRLF.
    send(QByteArray("211-Features:\r\n") + features.toByteArray() + "211 End\r\n");
}

bool ScriptedFtpConnection::answerFeatureRequest(QByteArrayView features)
{
    if (!readCommand())
        return false;
    answerFeatures(features);
    return true;
}

bool ScriptedFtpConnection::serveListing(QByteArrayView listing, QByteArrayView addressNumbers)
{
    std::optional<QByteArray> command = readCommand();
    // The first listing of a connection asks what the server offers: not MLST here.
    if (command == "FEAT") {
        answerFeatures(withoutMachineListing);
        command = readCommand();
    }
    if (!command)
        return false;
    // openPassive() listens before the reply goes out, so the client can connect as soon as it
    // knows the port. The connection waits in the backlog until the next command has been read.
    reply(openPassive(addressNumbers));
    if (!readCommand() || !acceptData())
        return false;
    reply("150 Here it comes");
    sendData(listing);
    // The end of the data connection marks the end of the listing, so it comes before the 226.
    closeData();
    reply("226 Done");
    return true;
}

bool ScriptedFtpConnection::startTls(const PeerTlsServer &server)
{
    setGiveUpTimeout(m_fd);
    m_controlTls = std::make_unique<PeerTlsStream>(server, m_fd);
    if (m_controlTls->accept())
        return true;
    // send() and readCommand() choose TLS by this pointer; left set, they would go on through a
    // stream whose handshake failed.
    m_controlTls.reset();
    return false;
}

QString ScriptedFtpConnection::tlsServerName() const
{
    return m_controlTls ? m_controlTls->serverName() : QString();
}

bool ScriptedFtpConnection::loginWithTls(const PeerTlsServer &server)
{
    reply("220 Scripted peer ready");
    // The 234 still goes out in plain text; the answers after the handshake are encrypted.
    if (!answer("234 Proceed with negotiation") || !startTls(server))
        return false;
    answer("331 Password required");
    answer("230 Logged in");
    answer("200 Type set to I");
    answer("200 PBSZ set to 0");
    answer("200 Protection set to private");
    return true;
}

bool ScriptedFtpConnection::waitForClientClose()
{
    if (!waitReadable(m_fd, giveUpMilliseconds))
        return false;
    char byte = 0;
    // A readable socket may also hold data: 0 or an error counts as closed, a byte read gives
    // false.
    return ::read(m_fd, &byte, 1) <= 0;
}

void ScriptedFtpConnection::serveUntilClosed()
{
    while (const std::optional<QByteArray> command = readCommand()) {
        if (*command == "QUIT") {
            reply("221 Bye");
            return;
        }
        reply("502 Not here");
    }
}

quint16 ScriptedFtpConnection::listenForData()
{
    // Drops the listener of an earlier passive command, so only the port announced last accepts.
    // The returned port is 0 when listening failed.
    closeFD(m_dataListenFD);
    quint16 port = 0;
    m_dataListenFD = listenOn(m_peer.host(), port);
    return port;
}

QByteArray ScriptedFtpConnection::openPassive(QByteArrayView addressNumbers)
{
    const quint16 port = listenForData();
    const QByteArray address = addressNumbers.isEmpty() ? m_peer.host().toLatin1().replace('.', ',')
                                                        : addressNumbers.toByteArray();
    // The port goes out as two bytes: 50000 becomes 195,80, since 195 * 256 + 80 = 50000. With
    // addressNumbers the script can announce another address than the one it listens on.
    return "227 Entering Passive Mode (" + address + ',' + QByteArray::number(port / 256) + ','
        + QByteArray::number(port % 256) + ')';
}

QByteArray ScriptedFtpConnection::openExtendedPassive()
{
    const quint16 port = listenForData();
    // Carries only a port, so it serves IPv6 hosts too.
    return "229 Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|)";
}

bool ScriptedFtpConnection::acceptData()
{
    if (m_dataListenFD < 0 || !waitReadable(m_dataListenFD, giveUpMilliseconds))
        return false;
    m_dataFD = ::accept4(m_dataListenFD, nullptr, nullptr, SOCK_CLOEXEC);
    // One listener serves one data connection; the next transfer needs a new passive reply.
    closeFD(m_dataListenFD);
    return m_dataFD >= 0;
}

bool ScriptedFtpConnection::startDataTls(const PeerTlsServer &server)
{
    setGiveUpTimeout(m_dataFD);
    m_dataTls = std::make_unique<PeerTlsStream>(server, m_dataFD);
    if (!m_dataTls->accept()) {
        m_dataTls.reset();
        return false;
    }
    // Kept in a member, because closeData() destroys the stream that knows it.
    m_dataSessionReused = m_dataTls->sessionReused();
    return true;
}

bool ScriptedFtpConnection::sendData(QByteArrayView bytes)
{
    return m_dataTls ? m_dataTls->send(bytes) : sendAll(m_dataFD, bytes);
}

QByteArray ScriptedFtpConnection::receiveData()
{
    QByteArray data;
    if (m_dataTls) {
        while (true) {
            const QByteArray received = m_dataTls->receive();
            if (received.isEmpty())
                break;
            data.append(received);
        }
        // The loop also ends on a cut connection or a timeout; this records whether the client
        // closed TLS properly.
        m_dataClosedWithTls = m_dataTls->closedByPeer();
        return data;
    }
    char block[65536];
    // Ends when the client closes, on an error or after the give-up time without bytes; what has
    // arrived is returned in each case.
    while (waitReadable(m_dataFD, giveUpMilliseconds)) {
        const ssize_t received = ::read(m_dataFD, block, sizeof block);
        if (received <= 0)
            break;
        data.append(block, received);
    }
    return data;
}

void ScriptedFtpConnection::closeData()
{
    // Sends the TLS close first. cutData() alone leaves it out, which a TLS client sees as a
    // stream cut short.
    if (m_dataTls)
        m_dataTls->close();
    cutData();
}

void ScriptedFtpConnection::cutData()
{
    m_dataTls.reset();
    closeFD(m_dataFD);
}

ScriptedFtpPeer::ScriptedFtpPeer(Handler handler, const QString &listenAddress)
    : m_handler(std::move(handler))
    , m_host(listenAddress)
{
    // Listening starts before the constructor returns, so a client may connect at once, even
    // before the thread runs.
    m_listenFD = listenOn(m_host, m_port);
    if (::pipe2(m_wakePipe, O_CLOEXEC) != 0)
        m_wakePipe[0] = m_wakePipe[1] = -1;
    m_thread = std::thread([this] { run(); });
}

ScriptedFtpPeer::~ScriptedFtpPeer()
{
    {
        // Under the lock, run() has either stored its new connection in m_activeFD, which is shut
        // down here to wake a blocked handler, or will see m_stopping and drop it.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_activeFD >= 0)
            ::shutdown(m_activeFD, SHUT_RDWR);
    }
    // Wakes the poll() in run(), which waits without a time limit.
    if (m_wakePipe[1] >= 0)
        (void)::write(m_wakePipe[1], "x", 1);
    // The thread polls the listening socket and the pipe, so they are closed only after it has
    // ended.
    m_thread.join();
    closeFD(m_listenFD);
    for (int &fd : m_wakePipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

void ScriptedFtpPeer::run()
{
    // OpenSSL writes to the socket without MSG_NOSIGNAL; a client that has gone must not
    // end the test program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        pollfd entries[2] = {{m_listenFD, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0 || entries[1].revents != 0)
            return;
        const int fd = ::accept4(m_listenFD, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int index = 0;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping) {
                ::close(fd);
                return;
            }
            // The index is the place of the list appended next, so record() finds it there.
            index = int(m_commands.size());
            m_commands.append(QList<QByteArray>());
            m_activeFD = fd;
        }
        m_changed.notify_all();
        {
            // The inner block destroys the connection, with its TLS streams and data sockets,
            // before the control socket is closed below.
            ScriptedFtpConnection connection(*this, index, fd);
            m_handler(connection);
        }
        {
            const std::lock_guard lock(m_mutex);
            // Cleared under the same lock as the close, so the destructor cannot shut down a
            // descriptor number that has since gone to another socket. m_handled rises only after
            // the close.
            m_activeFD = -1;
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
            ++m_handled;
        }
        m_changed.notify_all();
    }
}

void ScriptedFtpPeer::record(int connection, const QByteArray &line)
{
    const std::lock_guard lock(m_mutex);
    m_commands[connection].append(line);
}

bool ScriptedFtpPeer::waitForHandled(int count)
{
    std::unique_lock lock(m_mutex);
    // Counts handlers that have returned, not connections accepted; false when the time runs out
    // first.
    return m_changed.wait_for(
        lock, std::chrono::milliseconds(giveUpMilliseconds), [&] { return m_handled >= count; });
}

int ScriptedFtpPeer::connectionCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_commands.size());
}

QList<QByteArray> ScriptedFtpPeer::commands(int connection) const
{
    const std::lock_guard lock(m_mutex);
    // Returns a copy, as the handler may still be adding lines; a connection not yet made gives an
    // empty list.
    return connection < m_commands.size() ? m_commands[connection] : QList<QByteArray>();
}

} // namespace Orvanta::Testing
