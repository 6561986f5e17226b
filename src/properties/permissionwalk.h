#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "folders/transferbatch.h"
#include "properties/permissionmode.h"
#include "remote/remotetree.h"

namespace Orvanta {

class RemoteClient;

/// @brief What changing the permissions of a folder and everything inside it did.
struct PermissionWalkOutcome
{
    /// Entries inside whose mode was changed, and those that had the wanted mode already.
    qsizetype changed = 0;
    qsizetype unchanged = 0;
    /// Symbolic links inside, left alone: a link is never followed.
    qsizetype links = 0;
    /// The folder itself has the wanted mode now.
    bool folderChanged = false;
    /// Entries inside that could not be changed, or were not, with why.
    QList<TransferBatch::LeftItem> failed;
    /// Why the work was not all done (the walk failed or went beyond the limits, a stop, a
    /// server that does not allow changing permissions, the folder itself refused); nothing
    /// when every entry was tried and the folder changed.
    std::optional<QString> error;
};

/// Blocking, so it runs on a worker thread: walks the tree below the folder @p folder as the
/// folder batches do (names that are not one segment refused, links left alone, @p limits
/// kept), gives every file and folder inside @p change, each keeping its other bits (an
/// entry whose mode is not listed is not changed), and last sets the folder itself to
/// @p folderMode. Nothing is changed before the whole tree has been walked; a walk that
/// fails changes nothing. A server that does not allow changing permissions at all ends the
/// work at its first refusal, the folder itself left as it was. @p stop ends the work
/// between two operations; @p onProgress gets the count of entries inside tried so far.
PermissionWalkOutcome changePermissionsInside(RemoteClient &client, const QString &folder,
    int folderMode, PermissionChange change, const std::atomic<bool> &stop,
    const std::function<void(qsizetype tried)> &onProgress = {}, const TreeLimits &limits = {});

} // namespace Orvanta
