/*
 * Puts a loopback listener between a client and an FTP server, with one thread for each relayed
 * connection. The acceptor starts a control relay per client; when a 227 reply passes through,
 * that relay opens a data relay on a fresh port and rewrites the reply to name it. Data relays ask
 * allowance() before each read, and limitData(), unlimit() and the destructor wake the waiting
 * ones through m_changed. One mutex guards the budget, the flags, the recorded commands, the open
 * sockets and the thread list; socket calls that may block are made outside it.
 */
#include "support/throttlingproxy.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Orvanta::Testing {

namespace {

// Bounds both waitUntilSpent() and a data relay's wait for its client to connect.
constexpr int giveUpMilliseconds = 20000;
constexpr qsizetype pieceSize = 16384;

int listenOnLoopback(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind picks a free one and getsockname reads it back below.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(fd, 8) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

int connectTo(const QString &host, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

int acceptWithin(int listenFD, int milliseconds)
{
    pollfd entry {listenFD, POLLIN, 0};
    if (::poll(&entry, 1, milliseconds) <= 0)
        return -1;
    return ::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC);
}

bool sendAll(int fd, const char *bytes, qsizetype length)
{
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test program. A send may take only part of the bytes, hence the loop.
        const ssize_t sent = ::send(fd, bytes, size_t(length), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        length -= sent;
    }
    return true;
}

// The port a 227 reply names, or 0.
quint16 passivePort(const QByteArray &line)
{
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.indexOf(')', open);
    if (!line.startsWith("227") || open < 0 || close < 0)
        return 0;
    const QList<QByteArray> numbers = line.mid(open + 1, close - open - 1).split(',');
    if (numbers.size() != 6)
        return 0;
    // The last two numbers are the port's high and low byte: (127,0,0,1,195,80) gives 195 * 256 +
    // 80 = 50000. The address in the reply is ignored, as data relays connect to the configured
    // upstream host.
    return quint16(numbers[4].toInt() * 256 + numbers[5].toInt());
}

} // namespace

ThrottlingProxy::ThrottlingProxy(const QString &upstreamHost, quint16 upstreamPort)
    : m_upstreamHost(upstreamHost)
    , m_upstreamPort(upstreamPort)
{
    // Before the thread starts, because the acceptor uses the descriptor at once.
    m_listenFD = listenOnLoopback(m_port);
    m_acceptor = std::thread([this] { acceptControl(); });
}

ThrottlingProxy::~ThrottlingProxy()
{
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Shut down, not closed: this wakes threads blocked on the sockets, while the relays still
        // own the descriptors and close them in forget().
        for (int fd : m_open)
            ::shutdown(fd, SHUT_RDWR);
        m_changed.notify_all();
    }
    ::shutdown(m_listenFD, SHUT_RDWR);
    // Once the acceptor is gone and m_stopping is set, nothing adds threads any more, so the list
    // taken next is complete. The relays are joined without the lock because they need it
    // themselves to finish.
    m_acceptor.join();
    {
        const std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (std::thread &thread : threads)
        thread.join();
    ::close(m_listenFD);
}

void ThrottlingProxy::limitData(qint64 bytes, WhenSpent whenSpent, int onlyControl)
{
    const std::lock_guard lock(m_mutex);
    m_limited = true;
    m_onlyControl = onlyControl;
    m_budget = bytes;
    m_whenSpent = whenSpent;
    // Cleared so that waitUntilSpent() waits for this budget and not an earlier one.
    m_spent = false;
    m_changed.notify_all();
}

void ThrottlingProxy::unlimit()
{
    const std::lock_guard lock(m_mutex);
    m_limited = false;
    m_spent = false;
    m_changed.notify_all();
}

bool ThrottlingProxy::waitUntilSpent()
{
    std::unique_lock lock(m_mutex);
    // Stopping ends the wait too, but the result is true only if the budget was really spent.
    return m_changed.wait_for(lock, std::chrono::milliseconds(giveUpMilliseconds), [this] {
        return m_spent || m_stopping;
    }) && m_spent;
}

QList<QByteArray> ThrottlingProxy::commands() const
{
    const std::lock_guard lock(m_mutex);
    return m_commands;
}

int ThrottlingProxy::controlConnections() const
{
    const std::lock_guard lock(m_mutex);
    return m_controlConnections;
}

void ThrottlingProxy::track(int fd)
{
    const std::lock_guard lock(m_mutex);
    m_open.insert(fd);
    // A socket registered after the destructor went through m_open would otherwise never be woken.
    if (m_stopping)
        ::shutdown(fd, SHUT_RDWR);
}

void ThrottlingProxy::forget(int fd)
{
    {
        // Removed before closing: the system may reuse the number at once, and the destructor must
        // not shut down a stranger's socket.
        const std::lock_guard lock(m_mutex);
        m_open.erase(fd);
    }
    ::close(fd);
}

void ThrottlingProxy::acceptControl()
{
    for (;;) {
        const int clientFD = ::accept4(m_listenFD, nullptr, nullptr, SOCK_CLOEXEC);
        // Held from the check of m_stopping until the thread is in the list, so the destructor
        // cannot miss a thread.
        const std::lock_guard lock(m_mutex);
        if (clientFD < 0 || m_stopping) {
            if (clientFD >= 0)
                ::close(clientFD);
            return;
        }
        const int control = m_controlConnections++;
        m_threads.emplace_back([this, clientFD, control] { relayControl(clientFD, control); });
    }
}

int ThrottlingProxy::pairWithUpstream(int clientFD, quint16 upstreamPort)
{
    track(clientFD);
    const int serverFD = connectTo(m_upstreamHost, upstreamPort);
    if (serverFD < 0) {
        forget(clientFD);
        return -1;
    }
    track(serverFD);
    return serverFD;
}

void ThrottlingProxy::relayControl(int clientFD, int control)
{
    const int serverFD = pairWithUpstream(clientFD, m_upstreamPort);
    if (serverFD < 0)
        return;
    QByteArray fromClient;
    QByteArray fromServer;
    pollfd entries[2] = {{clientFD, POLLIN, 0}, {serverFD, POLLIN, 0}};
    for (bool open = true; open;) {
        // No timeout is needed: the destructor's shutdown makes both tracked sockets readable.
        if (::poll(entries, 2, -1) < 0)
            break;
        for (int side = 0; side < 2 && open; ++side) {
            if (!entries[side].revents)
                continue;
            char block[4096];
            const ssize_t received = ::recv(entries[side].fd, block, sizeof block, 0);
            if (received <= 0) {
                open = false;
                break;
            }
            QByteArray &buffer = side == 0 ? fromClient : fromServer;
            buffer.append(block, received);
            // One read may bring several lines or part of one; an unfinished tail stays in the
            // buffer for the next read.
            for (qsizetype end; (end = buffer.indexOf('\n')) >= 0;) {
                QByteArray line = buffer.left(end + 1);
                buffer.remove(0, end + 1);
                if (side == 0) {
                    // Recorded before it is passed on, so a command the server has acted on is
                    // already in commands().
                    const std::lock_guard lock(m_mutex);
                    m_commands.append(line.trimmed());
                } else if (const quint16 upstreamData = passivePort(line)) {
                    // The relay is listening before the client learns its port, so the client can
                    // connect immediately. Port 40000 is written as 156,64.
                    const quint16 relayPort = openDataRelay(upstreamData, control);
                    line = QByteArrayLiteral("227 Entering Passive Mode (127,0,0,1,")
                        + QByteArray::number(relayPort / 256) + ','
                        + QByteArray::number(relayPort % 256) + ").\r\n";
                }
                if (!sendAll(side == 0 ? serverFD : clientFD, line.constData(), line.size()))
                    open = false;
            }
        }
    }
    forget(serverFD);
    forget(clientFD);
}

quint16 ThrottlingProxy::openDataRelay(quint16 upstreamPort, int control)
{
    quint16 port = 0;
    const int listenFD = listenOnLoopback(port);
    const std::lock_guard lock(m_mutex);
    if (m_stopping) {
        ::close(listenFD);
        return port;
    }
    m_threads.emplace_back(
        [this, listenFD, upstreamPort, control] { relayData(listenFD, upstreamPort, control); });
    return port;
}

qint64 ThrottlingProxy::allowance(qint64 wanted, const int (&fds)[2], int control)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping)
            return 0;
        // Data of other control connections passes without touching the budget.
        if (!m_limited || (m_onlyControl >= 0 && m_onlyControl != control))
            return wanted;
        if (m_budget > 0) {
            // With 10000 bytes left, a request for 16384 gets 10000; the next call finds nothing
            // left and marks the budget as spent.
            const qint64 allowed = std::min(wanted, m_budget);
            m_budget -= allowed;
            return allowed;
        }
        m_spent = true;
        m_changed.notify_all();
        if (m_whenSpent == WhenSpent::cut)
            return 0;
        // Held, but an end hung up by either side still ends the relay.
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
        // A look without waiting. A hang-up does not signal the condition variable, which is why
        // the wait above is cut into 20 millisecond steps. That wait also releases the mutex, so
        // limitData() and unlimit() can get in.
        pollfd ends[2] = {{fds[0], POLLRDHUP, 0}, {fds[1], POLLRDHUP, 0}};
        if (::poll(ends, 2, 0) > 0)
            return 0;
    }
}

void ThrottlingProxy::refund(qint64 bytes)
{
    const std::lock_guard lock(m_mutex);
    if (m_limited && m_budget >= 0)
        m_budget += bytes;
}

void ThrottlingProxy::relayData(int listenFD, quint16 upstreamPort, int control)
{
    // Each listener serves a single data connection and is closed as soon as that has come or the
    // wait is over.
    const int clientFD = acceptWithin(listenFD, giveUpMilliseconds);
    ::close(listenFD);
    if (clientFD < 0)
        return;
    const int serverFD = pairWithUpstream(clientFD, upstreamPort);
    if (serverFD < 0)
        return;
    pollfd entries[2] = {{clientFD, POLLIN, 0}, {serverFD, POLLIN, 0}};
    for (bool open = true; open;) {
        if (::poll(entries, 2, -1) < 0)
            break;
        for (int side = 0; side < 2 && open; ++side) {
            if (!entries[side].revents)
                continue;
            // Bytes are taken off the socket only as the budget allows, so a held
            // connection pushes back on its sender.
            char block[pieceSize];
            const int ends[2] = {clientFD, serverFD};
            const qint64 allowed = allowance(pieceSize, ends, control);
            // A zero allowance reads as the end of the stream, so a cut, a stop and a hang-up all
            // leave through the same path below.
            const ssize_t received
                = allowed > 0 ? ::recv(entries[side].fd, block, size_t(allowed), 0) : 0;
            if (received >= 0 && received < allowed)
                refund(allowed - received);
            if (received <= 0
                || !sendAll(side == 0 ? serverFD : clientFD, block, qsizetype(received)))
                open = false;
        }
    }
    // Closing both sides together passes the end on: in FTP's stream mode, a closed data
    // connection marks the end of the file.
    forget(serverFD);
    forget(clientFD);
}

} // namespace Orvanta::Testing
