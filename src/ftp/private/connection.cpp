#include "ftp/private/connection.h"

#include <QByteArray>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "ftp/ftperror.h"

namespace Orvanta::Private {

namespace {

void setOptions(int fd, std::chrono::milliseconds timeout)
{
    // Writes to a closed peer are kept from raising SIGPIPE by MSG_NOSIGNAL on every send.
    // The send timeout bounds the connect; once connected every wait is the socket's poll.
    timeval value {};
    value.tv_sec = time_t(timeout.count() / 1000);
    value.tv_usec = suseconds_t((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace

Socket openConnection(const QString &host, qint64 port, std::chrono::milliseconds socketTimeout)
{
    addrinfo hints {};
    hints.ai_flags = 0;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = 0;
    addrinfo *addresses = nullptr;
    const QByteArray node = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    const int resolved = ::getaddrinfo(node.constData(), service.constData(), &hints, &addresses);
    if (resolved != 0)
        throw FTPError::connectionFailed(QString::fromUtf8(::gai_strerror(resolved)));

    QString lastError;
    for (addrinfo *address = addresses; address; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        Socket socket(fd, socketTimeout);
        setOptions(fd, socketTimeout);
        try {
            socket.connectTo(address->ai_addr, address->ai_addrlen);
            ::freeaddrinfo(addresses);
            return socket;
        } catch (const SocketFailure &failure) {
            lastError = failure.message;
        }
    }
    ::freeaddrinfo(addresses);
    throw FTPError::connectionFailed(
        lastError.isEmpty() ? QStringLiteral("Unknown error") : lastError);
}

PeerAddress peerAddress(int fd)
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    PeerAddress peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&storage), &length) != 0)
        return peer;
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&storage), length, text, sizeof text, nullptr, 0,
            NI_NUMERICHOST)
        != 0)
        return peer;
    peer.host = QString::fromUtf8(text);
    if (storage.ss_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&storage);
        peer.isIPv6 = !IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr);
    }
    return peer;
}

} // namespace Orvanta::Private
