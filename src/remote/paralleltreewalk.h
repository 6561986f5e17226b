#pragma once

#include <QString>

#include "remote/remoteclient.h"
#include "remote/remotetree.h"

namespace Orvanta {

/// Walks the folder @p root as RemoteClient::walkTree does for @p purpose, with the same tree,
/// calls of
/// @p onFolder (in the same order, on the calling thread) and errors, but lists up to
/// @p connections folders at the same time: on @p client and on siblings of it opened for
/// the walk once its first listing is in, and closed after it. A sibling the server refuses
/// is done without. Blocking: waits on the connections' queues. A relative @p root, or one
/// connection, walks on @p client alone.
RemoteTree walkTreeInParallel(RemoteClient &client, int connections, const QString &root,
    const TreeLimits &limits = {}, const RemoteClient::FolderCallback &onFolder = {},
    WalkPurpose purpose = WalkPurpose::reading);

} // namespace Orvanta
