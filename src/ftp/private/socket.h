#pragma once

#include <chrono>

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>

namespace Orvanta::Private {

/// @brief The text of a failed socket call: the system's message, or a timeout in words
/// ("Timed out after 60 s").
struct SocketFailure
{
    QString message;
    bool timedOut = false;
};

/// @brief One connected engine socket and the one place where bytes cross it. Owns its
/// descriptor, which is registered for abortAllSockets() while open and is closed (sending
/// side shut down first) on every way out. The descriptor is non-blocking: every wait is a
/// poll bounded by the socket's timeout, so a call that makes no progress within it fails
/// (a send that moved some bytes waits one whole timeout again for the next).
/// Failures throw SocketFailure; the caller decides which FTPError they become.
class Socket final
{
public:
    Socket() = default;
    /// Takes ownership of a fresh stream socket, registers it and makes it non-blocking.
    Socket(int fd, std::chrono::milliseconds timeout);
    ~Socket();

    Socket(Socket &&other) noexcept;
    Socket &operator=(Socket &&other) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    bool isOpen() const noexcept { return m_fd >= 0; }
    /// For socket queries (the peer's address); bytes never move through it elsewhere.
    int descriptor() const noexcept { return m_fd; }
    std::chrono::milliseconds timeout() const noexcept { return m_timeout; }

    /// Connects to one address within the timeout.
    void connectTo(const void *address, unsigned addressLength);
    /// Up to size bytes, waiting until something arrives, at most until the deadline
    /// (by default one timeout from now); 0 when the peer has closed its side.
    qsizetype readSome(char *buffer, qsizetype size);
    qsizetype readSome(char *buffer, qsizetype size, QDeadlineTimer deadline);
    /// Sends every byte; each wait for room is bounded by the timeout.
    void sendAll(QByteArrayView bytes);
    /// True when bytes can be read before the deadline (or the peer has closed).
    bool waitReadable(QDeadlineTimer deadline);
    /// Shuts down the sending side and closes; nothing when already closed.
    void close() noexcept;

private:
    /// One non-blocking step of moving bytes. A TLS layer goes below these two.
    struct Step
    {
        qsizetype bytes = 0;
        /// POLLIN or POLLOUT when the step has to wait before it can move bytes.
        short waitFor = 0;
    };
    Step receiveNow(char *buffer, qsizetype size);
    Step sendNow(const char *bytes, qsizetype size);
    /// Waits for the events until the deadline; a timeout throws.
    void waitFor(short events, QDeadlineTimer deadline);
    SocketFailure timedOut() const;

    int m_fd = -1;
    std::chrono::milliseconds m_timeout {0};
};

} // namespace Orvanta::Private
