/*
 * Changes permissions through a folder in two phases: a walk that records the mode of each listed
 * entry, then a setPermissions call for each one whose mode would differ. A failure that concerns
 * a single entry is collected in the outcome and the work goes on, while one that ends the work
 * sets the error. The stop flag is read before each listing and before each entry, so an operation
 * already under way is completed first.
 */
#include "properties/permissionwalk.h"

#include <exception>

#include <QCoreApplication>
#include <QFuture>
#include <QHash>

#include "folders/batchplanning.h"
#include "remote/failuretext.h"
#include "remote/ftperror.h"
#include "remote/futureresult.h"
#include "remote/namesegment.h"
#include "remote/remoteclient.h"

namespace Orvanta {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PermissionWalk", text);
}

bool isPermissionsRefused(const std::exception_ptr &failure)
{
    const std::optional<FTPError> error = engineError(failure);
    return error && error->errorCase() == FTPError::Case::permissionsRefused;
}

} // namespace

PermissionWalkOutcome changePermissionsInside(RemoteClient &client, const QString &folder,
    int folderMode, PermissionChange change, const std::atomic<bool> &stop,
    const std::function<void(qsizetype tried)> &onProgress, const TreeLimits &limits)
{
    PermissionWalkOutcome outcome;
    // Catches its own failure, so the counts gathered for the entries inside still reach the
    // caller.
    const auto setRoot = [&] {
        try {
            resultOf(client.setPermissions(folder, folderMode));
            outcome.folderChanged = true;
        } catch (...) {
            outcome.error = tr("The folder's own permissions were not changed: %1")
                                .arg(failureText(std::current_exception()));
        }
    };
    // With no bit set or cleared, each entry would keep its mode, so the walk is skipped.
    if (change.isEmpty()) {
        setRoot();
        return outcome;
    }
    // The modes as each folder's listing gave them, by path on the server.
    QHash<QString, std::optional<int>> listedModes;
    RemoteTree tree;
    try {
        tree = walkRemoteTree(folder, limits, [&](const QString &path) {
            // Throwing is the way out of the walk from inside its callback; the handler below
            // tells a stop from a failure by the flag, not by the exception.
            if (stop)
                throw FTPError::cancelled();
            // list() is given no path, so the directory has to be changed first.
            resultOf(client.changeDirectory(path));
            const QList<RemoteEntry> entries = resultOf(client.list(true));
            for (const RemoteEntry &entry : entries)
                listedModes.insert(joinedRemotePath(path, entry.name), entry.permissions);
            return entries;
        });
    } catch (...) {
        outcome.error = stop
            ? tr("Stopped; nothing inside was changed.")
            : tr("Nothing inside was changed: %1").arg(failureText(std::current_exception()));
        return outcome;
    }
    outcome.links = tree.symbolicLinks.size();
    for (const RemoteTree::Left &refused : std::as_const(tree.refusedNames))
        outcome.failed.append({refused.shownPath(), refusalText(refused.problem)});
    // Files first, then folders deepest first and the folder itself last: a folder that
    // loses its execute or write bits is then no longer in the way of what it holds.
    QList<QString> inside;
    inside.reserve(tree.files.size() + tree.folders.size());
    for (const RemoteTree::File &file : std::as_const(tree.files))
        inside.append(file.relativePath);
    for (auto it = tree.folders.crbegin(); it != tree.folders.crend(); ++it)
        inside.append(*it);
    qsizetype tried = 0;
    for (const QString &relativePath : std::as_const(inside)) {
        if (stop) {
            // Changes made so far stay in place, and the folder itself is not touched.
            outcome.error = tr("Stopped before everything inside was changed.");
            return outcome;
        }
        const QString path = joinedRemotePath(folder, relativePath);
        // Found only if the key built during the walk is the same string as this path. An entry
        // listed without a mode and a path with no key both give nothing here.
        const std::optional<int> listed = listedModes.value(path);
        if (!listed) {
            outcome.failed.append(
                {shownName(relativePath), tr("The server did not list its permissions.")});
        } else if (const int wanted = change.appliedTo(*listed); wanted == *listed) {
            // With 0020 added, an entry at 0664 lands here and costs no request, while one at 0644
            // is sent 0664.
            ++outcome.unchanged;
        } else {
            try {
                resultOf(client.setPermissions(path, wanted));
                ++outcome.changed;
            } catch (...) {
                const std::exception_ptr failure = std::current_exception();
                // Not about this entry: every other one would be refused the same way.
                if (isPermissionsRefused(failure)) {
                    outcome.error = outcome.changed == 0
                        ? tr("The server does not allow changing permissions: nothing was "
                             "changed.")
                        : tr("The server does not allow changing permissions: nothing more "
                             "was changed.");
                    return outcome;
                }
                outcome.failed.append({shownName(relativePath), failureText(failure)});
            }
        }
        // Counts failed and unchanged entries too, so it ends at the size of the list; names
        // refused by the walk are not part of it.
        if (onProgress)
            onProgress(++tried);
    }
    setRoot();
    return outcome;
}

} // namespace Orvanta
