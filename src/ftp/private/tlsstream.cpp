/*
 * Runs TLS over a socket descriptor in single non-blocking steps. Handshake, read, write and close
 * each make one OpenSSL call and turn a WANT result into poll events, after which the caller
 * repeats the step. setServerName() belongs before the first handshakeStep(), because the name
 * travels in the client's first message. Other errors set m_broken, which turns closeStep() into a
 * no-op.
 */
#include "ftp/private/tlsstream.h"

#include <cerrno>
#include <cstring>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <arpa/inet.h>
#include <poll.h>

#include "ftp/private/socket.h"
#include "ftp/private/tlscontext.h"

namespace Orvanta::Private {

namespace {

QString systemMessage(int error)
{
    return QString::fromUtf8(std::strerror(error));
}

bool isAddress(const QByteArray &host)
{
    // Sixteen bytes hold an IPv6 address; an IPv4 one fills four. Only the success of the parse
    // counts.
    unsigned char address[16];
    return ::inet_pton(AF_INET, host.constData(), address) == 1
        || ::inet_pton(AF_INET6, host.constData(), address) == 1;
}

} // namespace

TlsStream::TlsStream(SSL *ssl, int fd)
    : m_ssl(ssl)
{
    SSL_set_fd(m_ssl, fd);
}

TlsStream::~TlsStream()
{
    // Frees the TLS state only: SSL_set_fd() does not hand over the descriptor, so it stays open
    // here.
    SSL_free(m_ssl);
}

void TlsStream::setServerName(const QString &host)
{
    const QByteArray name = host.toUtf8();
    X509_VERIFY_PARAM *parameters = SSL_get0_param(m_ssl);
    if (!isAddress(name)) {
        SSL_set_tlsext_host_name(m_ssl, name.constData());
        // "*.example.com" may still match a host, but "f*.example.com" may not.
        X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(parameters, name.constData(), size_t(name.size()));
    } else {
        X509_VERIFY_PARAM_set1_ip_asc(parameters, name.constData());
    }
}

short TlsStream::waitForError(int error) const
{
    // The direction follows OpenSSL's need, not the caller's: a read can ask for POLLOUT and a
    // write for POLLIN.
    if (error == SSL_ERROR_WANT_READ)
        return POLLIN;
    if (error == SSL_ERROR_WANT_WRITE)
        return POLLOUT;
    return 0;
}

short TlsStream::handshakeStep()
{
    // SSL_get_error() also consults the thread's error queue, so an entry left by earlier work
    // could make a plain wait look fatal.
    ERR_clear_error();
    errno = 0;
    const int result = SSL_connect(m_ssl);
    if (result == 1)
        return 0;
    const int error = SSL_get_error(m_ssl, result);
    if (const short events = waitForError(error))
        return events;
    m_broken = true;
    if (error == SSL_ERROR_SYSCALL && errno != 0)
        throw SocketFailure {systemMessage(errno)};
    throw SocketFailure {takeTlsErrorText(QStringLiteral("the server closed the connection"))};
}

TlsStream::Step TlsStream::receiveNow(char *buffer, qsizetype size)
{
    ERR_clear_error();
    errno = 0;
    size_t received = 0;
    if (SSL_read_ex(m_ssl, buffer, size_t(size), &received) == 1)
        return {qsizetype(received), 0};
    const int error = SSL_get_error(m_ssl, 0);
    if (const short events = waitForError(error))
        return {0, events};
    if (error == SSL_ERROR_ZERO_RETURN) {
        m_ended = true;
        return {0, 0};
    }
    m_broken = true;
    // Peeking keeps the error queued, so any other reason is still there for the exception text
    // below. A missing TLS close is reported as an end with m_cut set, not thrown.
    if (error == SSL_ERROR_SSL
        && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        ERR_clear_error();
        m_cut = true;
        m_ended = true;
        return {0, 0};
    }
    if (error == SSL_ERROR_SYSCALL && errno != 0)
        throw SocketFailure {systemMessage(errno)};
    throw SocketFailure {QStringLiteral("TLS error: ")
        + takeTlsErrorText(QStringLiteral("the stream could not be read"))};
}

TlsStream::Step TlsStream::sendNow(const char *bytes, qsizetype size)
{
    ERR_clear_error();
    errno = 0;
    size_t sent = 0;
    if (SSL_write_ex(m_ssl, bytes, size_t(size), &sent) == 1)
        return {qsizetype(sent), 0};
    const int error = SSL_get_error(m_ssl, 0);
    if (const short events = waitForError(error))
        return {0, events};
    m_broken = true;
    if (error == SSL_ERROR_SYSCALL && errno != 0)
        throw SocketFailure {systemMessage(errno)};
    throw SocketFailure {QStringLiteral("TLS error: ")
        + takeTlsErrorText(QStringLiteral("the stream could not be written"))};
}

bool TlsStream::hasPendingBytes() const
{
    return SSL_has_pending(m_ssl) == 1;
}

short TlsStream::closeStep()
{
    if (m_broken || m_closeSent)
        return 0;
    ERR_clear_error();
    const int result = SSL_shutdown(m_ssl);
    // 0 means this side's close is sent and the peer's has not arrived; that is enough, so the
    // peer is not awaited.
    if (result >= 0) {
        m_closeSent = true;
        return 0;
    }
    const short events = waitForError(SSL_get_error(m_ssl, result));
    if (!events) {
        m_broken = true;
        ERR_clear_error();
    }
    return events;
}

} // namespace Orvanta::Private
