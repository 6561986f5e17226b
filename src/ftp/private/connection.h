#pragma once

#include <chrono>

#include <QString>

#include "ftp/private/socket.h"

namespace Orvanta::Private {

/// How long every engine socket may go without progress unless a test asks for another.
inline constexpr std::chrono::milliseconds defaultSocketTimeout {60000};

/// Resolves host (IPv4 and IPv6) and connects to the first address that accepts, with the
/// given timeout and TCP_NODELAY. Throws SocketFailure: the resolver's text, the last
/// address's connect failure, or "Unknown error" when no connect was tried.
Socket openConnection(const QString &host, qint64 port,
    std::chrono::milliseconds socketTimeout = defaultSocketTimeout);

/// @brief The numeric address of a connected socket's peer.
struct PeerAddress
{
    QString host;
    /// True for a real IPv6 peer (an IPv4-mapped address counts as IPv4).
    bool isIPv6 = false;
};

/// The peer of a connected socket; an empty host when it cannot be read.
PeerAddress peerAddress(int fd);

} // namespace Orvanta::Private
