#pragma once

#include <chrono>
#include <memory>

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>

using SSL = struct ssl_st;

namespace Orvanta::Private {

class TlsStream;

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
    Socket();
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
    /// Shuts down the sending side and closes; nothing when already closed. A TLS stream
    /// gets no TLS close here: on a way out after a failure that would tell the peer that
    /// everything was sent.
    void close() noexcept;

    /// Runs the TLS handshake over the connected socket with @p ssl (taken over), sending
    /// @p serverName when it is a host name; from then on every byte crosses TLS. Each wait
    /// is bounded by the timeout. Throws SocketFailure.
    void startTls(SSL *ssl, const QString &serverName);
    /// The TLS stream's handle for the certificate checks; null without TLS.
    SSL *tlsHandle() const noexcept;
    /// True when readSome() returned 0 because the peer ended a TLS stream without its TLS
    /// close: what came may be cut short.
    bool wasCut() const noexcept;
    /// Sends this side's TLS close at once when there is room; nothing without TLS.
    void sendTlsClose() noexcept;
    /// After the last byte of a stream: this side's TLS close, then reads up to the peer's
    /// close or the end of the stream, so that no unread bytes turn the close into a reset
    /// that could cut off the end of what was sent. Throws SocketFailure.
    void finishTls();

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
    std::unique_ptr<TlsStream> m_tls;
};

} // namespace Orvanta::Private
