/*
 * Walks a remote tree by feeding one listing at a time to a TreeWalk, which settles the order and
 * enforces the limits, and joins the paths that walks use.
 */
#include "remote/remotetree.h"

#include "remote/treewalk.h"

namespace Orvanta {

RemoteTree walkRemoteTree(const QString &root, const TreeLimits &limits,
    const std::function<QList<RemoteEntry>(const QString &folder)> &listFolder,
    const std::function<void(const RemoteTree &found)> &onFolder)
{
    TreeWalk walk(root, limits, onFolder);
    while (!walk.isDone()) {
        const TreeWalk::Listing next = walk.takeFolderToList();
        // An exception from listFolder passes straight through, ending the walk without a tree.
        walk.setListed(next.id, listFolder(next.path));
        walk.takeInArrived();
    }
    return walk.takeTree();
}

qint64 RemoteTree::totalBytes() const
{
    qint64 total = 0;
    // A file of unknown size counts as 0: sizes of 10, unknown and 5 give 15.
    for (const File &file : files)
        total += file.size.value_or(0);
    return total;
}

QString RemoteTree::Left::shownPath() const
{
    return shownName(joinedRelativePath(folder, name));
}

QString RemoteTree::Left::nameOnServer() const
{
    return nameCarriesLinkTarget ? symbolicLinkName(name) : name;
}

QString joinedRelativePath(const QString &parent, const QString &name)
{
    return parent.isEmpty() ? name : parent + u'/' + name;
}

QString joinedRemotePath(const QString &folder, const QString &relativePath)
{
    if (relativePath.isEmpty())
        return folder;
    // The check keeps a walk from "/" right: "a" gives "/a", not "//a".
    return folder.endsWith(u'/') ? folder + relativePath : folder + u'/' + relativePath;
}

} // namespace Orvanta
