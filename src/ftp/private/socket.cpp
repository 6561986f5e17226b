/*
 * Moves bytes over one non-blocking descriptor, either plain or through a TLS stream. receiveNow()
 * and sendNow() each try one step and name the poll event they lack; readSome() and sendAll()
 * repeat them, sleeping in waitFor() between tries. connectTo() has to come before startTls(),
 * because the handshake runs over the connected descriptor; afterwards both steps take the TLS
 * branch.
 */
#include "ftp/private/socket.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include "ftp/private/tlsstream.h"
#include "remote/engine/socketregistry.h"

namespace Orvanta::Private {

namespace {

SocketFailure systemFailure(int error)
{
    return SocketFailure {QString::fromUtf8(std::strerror(error))};
}

} // namespace

Socket::Socket(int fd, std::chrono::milliseconds timeout)
    : m_fd(fd)
    , m_timeout(timeout)
{
    registerSocket(m_fd);
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
}

Socket::Socket() = default;

Socket::~Socket()
{
    close();
}

// The moved-from socket is left with -1, so its destructor closes nothing and the descriptor keeps
// one owner.
Socket::Socket(Socket &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_timeout(other.m_timeout)
    , m_tls(std::move(other.m_tls))
{ }

Socket &Socket::operator=(Socket &&other) noexcept
{
    if (this != &other) {
        // Releases the descriptor held so far, which overwriting m_fd would leak.
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_timeout = other.m_timeout;
        m_tls = std::move(other.m_tls);
    }
    return *this;
}

void Socket::close() noexcept
{
    // The stream uses this descriptor, so it goes first, before the system can hand the number out
    // again.
    m_tls.reset();
    if (m_fd >= 0)
        closeSocket(std::exchange(m_fd, -1));
}

void Socket::startTls(SSL *ssl, const QString &serverName)
{
    m_tls = std::make_unique<TlsStream>(ssl, m_fd);
    m_tls->setServerName(serverName);
    // One deadline spans the whole handshake: its rounds share the timeout instead of each getting
    // a new one.
    const QDeadlineTimer deadline(m_timeout);
    while (const short events = m_tls->handshakeStep())
        waitFor(events, deadline);
}

SSL *Socket::tlsHandle() const noexcept
{
    return m_tls ? m_tls->handle() : nullptr;
}

bool Socket::wasCut() const noexcept
{
    return m_tls && m_tls->wasCut();
}

void Socket::sendTlsClose() noexcept
{
    if (m_tls)
        m_tls->closeStep();
}

void Socket::finishTls()
{
    if (!m_tls)
        return;
    const QDeadlineTimer deadline(m_timeout);
    while (const short events = m_tls->closeStep())
        waitFor(events, deadline);
    char discarded[4096];
    // The deadline is the one the close steps used, so waits here get only what is left of the
    // timeout.
    while (!m_tls->hasEnded() && readSome(discarded, sizeof discarded, deadline) > 0) { }
}

void Socket::connectTo(const void *address, unsigned addressLength)
{
    if (::connect(m_fd, static_cast<const sockaddr *>(address), socklen_t(addressLength)) == 0)
        return;
    if (errno != EINPROGRESS)
        throw systemFailure(errno);
    waitFor(POLLOUT, QDeadlineTimer(m_timeout));
    // Writable only means that the attempt is over; SO_ERROR tells how it went, with 0 for
    // connected.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error != 0)
        throw systemFailure(error);
}

Socket::Step Socket::receiveNow(char *buffer, qsizetype size)
{
    if (m_tls) {
        // TLS may have to write before it can read, so the stream names the event instead of
        // POLLIN being assumed.
        const TlsStream::Step step = m_tls->receiveNow(buffer, size);
        return {step.bytes, step.waitFor};
    }
    const ssize_t received = ::recv(m_fd, buffer, size_t(size), 0);
    if (received >= 0)
        return {received, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return {0, POLLIN};
    throw systemFailure(errno);
}

Socket::Step Socket::sendNow(const char *bytes, qsizetype size)
{
    if (m_tls) {
        const TlsStream::Step step = m_tls->sendNow(bytes, size);
        return {step.bytes, step.waitFor};
    }
    // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE, which by default
    // ends the process; this way it is an ordinary error.
    const ssize_t sent = ::send(m_fd, bytes, size_t(size), MSG_NOSIGNAL);
    if (sent >= 0)
        return {sent, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return {0, POLLOUT};
    throw systemFailure(errno);
}

void Socket::waitFor(short events, QDeadlineTimer deadline)
{
    pollfd descriptor {m_fd, events, 0};
    // Once the deadline has passed, poll gets 0 and only checks, so a descriptor that is already
    // ready still passes.
    const int ready = ::poll(&descriptor, 1, int(deadline.remainingTime()));
    if (ready < 0)
        throw systemFailure(errno);
    if (ready == 0)
        throw timedOut();
}

qsizetype Socket::readSome(char *buffer, qsizetype size)
{
    return readSome(buffer, size, QDeadlineTimer(m_timeout));
}

qsizetype Socket::readSome(char *buffer, qsizetype size, QDeadlineTimer deadline)
{
    if (m_fd < 0)
        throw systemFailure(EBADF);
    for (;;) {
        const Step step = receiveNow(buffer, size);
        // Zero bytes with no event to wait for is the end of the stream, not a reason to retry.
        if (!step.waitFor)
            return step.bytes;
        waitFor(step.waitFor, deadline);
    }
}

void Socket::sendAll(QByteArrayView bytes)
{
    if (m_fd < 0)
        throw systemFailure(EBADF);
    const char *next = bytes.data();
    qsizetype remaining = bytes.size();
    while (remaining > 0) {
        const Step step = sendNow(next, remaining);
        if (step.waitFor) {
            waitFor(step.waitFor, QDeadlineTimer(m_timeout));
            continue;
        }
        // A step may take only part: if 4000 of 10000 bytes go out, the next one starts at offset
        // 4000 with 6000 remaining.
        next += step.bytes;
        remaining -= step.bytes;
    }
}

SocketFailure Socket::timedOut() const
{
    const qint64 milliseconds = m_timeout.count();
    // 60000 ms reads as "60" and 1500 ms as "1.5".
    const QString seconds = milliseconds % 1000 == 0 ? QString::number(milliseconds / 1000)
                                                     : QString::number(double(milliseconds) / 1000);
    return SocketFailure {QStringLiteral("Timed out after %1 s").arg(seconds), true};
}

bool Socket::waitReadable(QDeadlineTimer deadline)
{
    if (m_fd < 0)
        return false;
    // Bytes the TLS stream already holds no longer make the descriptor readable, so poll alone
    // would miss them.
    if (m_tls && m_tls->hasPendingBytes())
        return true;
    pollfd descriptor {m_fd, POLLIN, 0};
    return ::poll(&descriptor, 1, int(deadline.remainingTime())) > 0;
}

} // namespace Orvanta::Private
