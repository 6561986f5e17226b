/*
 * Wraps the server side of OpenSSL for the scripted peer. A PeerTlsServer holds the context with
 * the certificate and the session cache, and each PeerTlsStream makes its SSL object from it, so
 * that a session begun on one stream can be resumed on another. accept() comes before sending or
 * receiving. The socket stays the caller's to close.
 */
#include "support/peertls.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace Orvanta::Testing {

PeerTlsServer::PeerTlsServer(const TestCertificates::Identity &identity, int highestVersion)
    : m_context(SSL_CTX_new(TLS_server_method()))
{
    SSL_CTX_set_max_proto_version(m_context, highestVersion);
    SSL_CTX_use_certificate_chain_file(
        m_context, QFile::encodeName(identity.certificateFile).constData());
    SSL_CTX_use_PrivateKey_file(
        m_context, QFile::encodeName(identity.keyFile).constData(), SSL_FILETYPE_PEM);
    const unsigned char context[] = "orvanta-test-peer";
    // Sessions are resumed only under the same id context; the terminating zero is not part of it.
    SSL_CTX_set_session_id_context(m_context, context, sizeof context - 1);
    SSL_CTX_set_session_cache_mode(m_context, SSL_SESS_CACHE_SERVER);
}

PeerTlsServer::~PeerTlsServer()
{
    SSL_CTX_free(m_context);
}

PeerTlsStream::PeerTlsStream(const PeerTlsServer &server, int fd)
    : m_ssl(SSL_new(server.context()))
{
    SSL_set_fd(m_ssl, fd);
}

PeerTlsStream::~PeerTlsStream()
{
    SSL_free(m_ssl);
}

bool PeerTlsStream::accept()
{
    ERR_clear_error();
    return SSL_accept(m_ssl) == 1;
}

bool PeerTlsStream::sessionReused() const
{
    return SSL_session_reused(m_ssl) == 1;
}

QString PeerTlsStream::serverName() const
{
    const char *name = SSL_get_servername(m_ssl, TLSEXT_NAMETYPE_host_name);
    return name ? QString::fromUtf8(name) : QString();
}

bool PeerTlsStream::send(QByteArrayView bytes)
{
    size_t sent = 0;
    return SSL_write_ex(m_ssl, bytes.data(), size_t(bytes.size()), &sent) == 1
        && sent == size_t(bytes.size());
}

QByteArray PeerTlsStream::receive()
{
    char block[65536];
    size_t received = 0;
    // SSL_get_error() also looks at the thread's error queue, so an older entry there could
    // distort its answer.
    ERR_clear_error();
    if (SSL_read_ex(m_ssl, block, sizeof block, &received) == 1)
        return QByteArray(block, qsizetype(received));
    // Tells the client's TLS close from a cut connection or a timeout, which also return no bytes.
    if (SSL_get_error(m_ssl, 0) == SSL_ERROR_ZERO_RETURN)
        m_closedByPeer = true;
    return {};
}

void PeerTlsStream::close()
{
    ERR_clear_error();
    SSL_shutdown(m_ssl);
}

} // namespace Orvanta::Testing
