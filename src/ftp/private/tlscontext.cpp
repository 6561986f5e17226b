#include "ftp/private/tlscontext.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "remote/ftperror.h"

namespace Orvanta::Private {

namespace {

int contextIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// OpenSSL frees its global state at exit unless told not to, and then can no longer free
// the per-thread state of the I/O threads, which end after it. Left to the process's end,
// everything is still referenced and freed with the threads.
SSL_CTX *newClientContext()
{
    static const bool initialised = OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    Q_UNUSED(initialised);
    return SSL_CTX_new(TLS_client_method());
}

} // namespace

QString takeTlsErrorText(const QString &fallback)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return fallback;
    const char *reason = ERR_reason_error_string(code);
    return reason ? QString::fromUtf8(reason) : fallback;
}

TlsContext::TlsContext(const QString &extraAuthoritiesFile)
    : m_context(newClientContext())
{
    if (!m_context)
        throw FTPError::tlsFailed(takeTlsErrorText(QStringLiteral("cannot set up TLS")));
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(m_context);
    if (!extraAuthoritiesFile.isEmpty()
        && SSL_CTX_load_verify_locations(
               m_context, QFile::encodeName(extraAuthoritiesFile).constData(), nullptr)
            != 1) {
        SSL_CTX_free(m_context);
        ERR_clear_error();
        throw FTPError::tlsFailed(
            QStringLiteral("cannot read the certificates in ") + extraAuthoritiesFile);
    }
    // The checks are made by the session once the handshake is done, so that a user can be
    // shown the certificate that failed them.
    SSL_CTX_set_verify(m_context, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_mode(
        m_context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_session_cache_mode(
        m_context, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_set_ex_data(m_context, contextIndex(), this);
    SSL_CTX_sess_set_new_cb(m_context, &TlsContext::keepSession);
}

TlsContext::~TlsContext()
{
    if (m_controlSession)
        SSL_SESSION_free(m_controlSession);
    SSL_CTX_free(m_context);
}

SSL *TlsContext::newControlStream()
{
    SSL *ssl = SSL_new(m_context);
    if (!ssl)
        throw FTPError::tlsFailed(takeTlsErrorText(QStringLiteral("cannot set up TLS")));
    return ssl;
}

SSL *TlsContext::newDataStream()
{
    SSL *ssl = SSL_new(m_context);
    if (!ssl)
        throw FTPError::tlsFailed(takeTlsErrorText(QStringLiteral("cannot set up TLS")));
    if (m_controlSession)
        SSL_set_session(ssl, m_controlSession);
    return ssl;
}

// TLS 1.3 servers send their session tickets after the handshake, and may take each one
// only once; a data connection that resumed gets new ones, which carry the same session on.
// So the session to resume is the latest one any connection of the session received.
int TlsContext::keepSession(SSL *ssl, SSL_SESSION *session)
{
    auto *self
        = static_cast<TlsContext *>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), contextIndex()));
    if (!self)
        return 0;
    if (self->m_controlSession)
        SSL_SESSION_free(self->m_controlSession);
    self->m_controlSession = session;
    return 1;
}

} // namespace Orvanta::Private
