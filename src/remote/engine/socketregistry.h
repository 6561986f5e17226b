#pragma once

namespace Orvanta::Private {

/// Records an open engine socket so that abortAllSockets() can reach it.
void registerSocket(int fd);

/// Shuts down the sending side of a registered socket, closes it and forgets it. Done
/// under the registry's lock, so an abort never touches a descriptor number reused later.
void closeSocket(int fd);

/// Shuts down both directions of every open engine socket: blocked reads and sends on
/// them return at once.
void abortAllSockets();

} // namespace Orvanta::Private
