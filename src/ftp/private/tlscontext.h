#pragma once

#include <memory>

#include <QString>

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;
using SSL_SESSION = struct ssl_session_st;

namespace Orvanta::Private {

/// @brief The TLS settings of one FTP session, shared by its control connection and its
/// data connections: TLS 1.2 or newer, the system's trusted authorities (and those of an
/// extra file when given), and the control connection's TLS session, which every data
/// connection resumes because servers check that the data comes from the same client.
class TlsContext final
{
public:
    /// Throws tlsFailed when the extra file of authorities cannot be read.
    explicit TlsContext(const QString &extraAuthoritiesFile = {});
    ~TlsContext();

    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    /// A new stream for the control connection.
    SSL *newControlStream();
    /// A new stream for a data connection, set to resume the control connection's session
    /// (as the server last renewed it).
    SSL *newDataStream();

private:
    static int keepSession(SSL *ssl, SSL_SESSION *session);

    SSL_CTX *m_context = nullptr;
    /// The latest session the server gave, first on the control connection.
    SSL_SESSION *m_controlSession = nullptr;
};

/// The text of the oldest queued OpenSSL error, or @p fallback when there is none; clears
/// the queue.
QString takeTlsErrorText(const QString &fallback);

} // namespace Orvanta::Private
