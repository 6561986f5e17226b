#pragma once

#include <QString>

using SSL = struct ssl_st;

namespace Orvanta::Private {

/// @brief TLS on one connected non-blocking socket (OpenSSL on the descriptor itself).
/// Every step moves what it can at once and says what to wait for otherwise, so the
/// socket's own polls and timeouts bound every wait.
class TlsStream final
{
public:
    /// What one step did: bytes moved, or the poll events to wait for before trying again.
    struct Step
    {
        qsizetype bytes = 0;
        short waitFor = 0;
    };

    /// Takes ownership of @p ssl and puts it on @p fd.
    TlsStream(SSL *ssl, int fd);
    ~TlsStream();

    TlsStream(const TlsStream &) = delete;
    TlsStream &operator=(const TlsStream &) = delete;

    /// Sends the host name (when it is a name, not an address) and sets it for the checks.
    void setServerName(const QString &host);
    /// The poll events to wait for, or 0 once the handshake is done. Throws SocketFailure.
    short handshakeStep();
    /// No bytes and nothing to wait for: the stream has ended (see wasCut()).
    /// Throws SocketFailure.
    Step receiveNow(char *buffer, qsizetype size);
    Step sendNow(const char *bytes, qsizetype size);
    /// Sends this side's TLS close; the poll events to wait for, or 0 once it is sent.
    short closeStep();

    /// True when bytes already received wait to be read, so a poll would not see them.
    bool hasPendingBytes() const;
    /// True once a read has found the end of the stream, with or without the peer's close.
    bool hasEnded() const noexcept { return m_ended; }
    /// True when the peer ended the stream without its TLS close, so it may be truncated.
    bool wasCut() const noexcept { return m_cut; }
    SSL *handle() const noexcept { return m_ssl; }

private:
    /// Poll events for a WANT result, or 0 when the error is not one.
    short waitForError(int error) const;

    SSL *m_ssl;
    bool m_cut = false;
    bool m_ended = false;
    /// After a fatal error OpenSSL must not be asked to send its close.
    bool m_broken = false;
    bool m_closeSent = false;
};

} // namespace Orvanta::Private
