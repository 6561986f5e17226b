#pragma once

#include <QString>

#include "ftp/ftpclient.h"
#include "remote/remotetree.h"

namespace Orvanta::Private {

class Session;

/// Walks the remote folder @p root depth first with CWD and LIST on @p session, leaving the
/// session in some folder of the tree. Throws FTPError, also when the tree goes deeper or
/// holds more entries than @p limits allow.
/// @p onFolder, when set, gets what each listing added, as it is found.
RemoteTree walkRemoteTree(Session &session, const QString &root, const TreeLimits &limits,
    const FTPClient::FolderCallback &onFolder = {});

} // namespace Orvanta::Private
