#include "ftp/private/socket.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include "ftp/private/socketregistry.h"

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

Socket::~Socket()
{
    close();
}

Socket::Socket(Socket &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_timeout(other.m_timeout)
{ }

Socket &Socket::operator=(Socket &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_timeout = other.m_timeout;
    }
    return *this;
}

void Socket::close() noexcept
{
    if (m_fd >= 0)
        closeSocket(std::exchange(m_fd, -1));
}

void Socket::connectTo(const void *address, unsigned addressLength)
{
    if (::connect(m_fd, static_cast<const sockaddr *>(address), socklen_t(addressLength)) == 0)
        return;
    if (errno != EINPROGRESS)
        throw systemFailure(errno);
    waitFor(POLLOUT, QDeadlineTimer(m_timeout));
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error != 0)
        throw systemFailure(error);
}

Socket::Step Socket::receiveNow(char *buffer, qsizetype size)
{
    const ssize_t received = ::recv(m_fd, buffer, size_t(size), 0);
    if (received >= 0)
        return {received, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return {0, POLLIN};
    throw systemFailure(errno);
}

Socket::Step Socket::sendNow(const char *bytes, qsizetype size)
{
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
        next += step.bytes;
        remaining -= step.bytes;
    }
}

SocketFailure Socket::timedOut() const
{
    const qint64 milliseconds = m_timeout.count();
    const QString seconds = milliseconds % 1000 == 0 ? QString::number(milliseconds / 1000)
                                                     : QString::number(double(milliseconds) / 1000);
    return SocketFailure {QStringLiteral("Timed out after %1 s").arg(seconds), true};
}

bool Socket::waitReadable(QDeadlineTimer deadline)
{
    if (m_fd < 0)
        return false;
    pollfd descriptor {m_fd, POLLIN, 0};
    return ::poll(&descriptor, 1, int(deadline.remainingTime())) > 0;
}

} // namespace Orvanta::Private
