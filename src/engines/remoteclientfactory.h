#pragma once

#include <memory>

#include "remote/remoteclient.h"

namespace Orvanta {

/// A client of the server @p configuration names, from the engine of its protocol. Does no
/// network work. Throws FTPError::connectionFailed when this build has no engine for the
/// protocol.
std::shared_ptr<RemoteClient> createRemoteClient(ConnectionConfiguration configuration);

} // namespace Orvanta
