/*
 * Opens TCP connections and reads back who is at the other end. The resolver's addresses are tried
 * one after another in its order until one connects, and the failure kept from the last attempt is
 * thrown when none does.
 */
#include "ftp/private/connection.h"

#include <QByteArray>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace Orvanta::Private {

namespace {

// Writes to a closed peer are kept from raising SIGPIPE by MSG_NOSIGNAL on every send, and
// every wait is the socket's own poll, so the only option left is sending at once.
void setOptions(int fd)
{
    // Turns off Nagle's delay; the result is ignored, since a refusal costs only latency.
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
        throw SocketFailure {QString::fromUtf8(::gai_strerror(resolved))};

    // Stays as it is when socket() fails for every address, because only a failed connectTo
    // replaces it.
    SocketFailure lastFailure {QStringLiteral("Unknown error")};
    for (addrinfo *address = addresses; address; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        Socket socket(fd, socketTimeout);
        setOptions(fd);
        try {
            // ai_addr points into the resolver's list, so the list is freed only after the
            // connect.
            socket.connectTo(address->ai_addr, address->ai_addrlen);
            ::freeaddrinfo(addresses);
            return socket;
        } catch (const SocketFailure &failure) {
            lastFailure = failure;
        }
    }
    ::freeaddrinfo(addresses);
    throw lastFailure;
}

PeerAddress peerAddress(int fd)
{
    // Large enough for an address of either family.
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
        // A dual-stack socket reports an IPv4 peer as a mapped IPv6 address; that one must not
        // count as IPv6.
        peer.isIPv6 = !IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr);
    }
    return peer;
}

} // namespace Orvanta::Private
