#include "remote/remotetree.h"

#include <vector>

#include "remote/ftperror.h"

namespace Orvanta {

namespace {

struct PendingFolder
{
    QString relativePath;
    int depth = 0;
};

} // namespace

RemoteTree walkRemoteTree(const QString &root, const TreeLimits &limits,
    const std::function<QList<RemoteEntry>(const QString &folder)> &listFolder,
    const std::function<void(const RemoteTree &found)> &onFolder)
{
    RemoteTree tree;
    qsizetype seen = 0;
    std::vector<PendingFolder> pending {{QString(), 0}};
    while (!pending.empty()) {
        const PendingFolder folder = std::move(pending.back());
        pending.pop_back();
        const QList<RemoteEntry> entries = listFolder(joinedRemotePath(root, folder.relativePath));
        seen += entries.size();
        if (seen > limits.maximumEntries)
            throw FTPError::transferFailed(
                QStringLiteral("The folder holds more than %1 entries").arg(limits.maximumEntries));
        std::vector<PendingFolder> children;
        RemoteTree found;
        for (const RemoteEntry &entry : entries) {
            const QString path = joinedRelativePath(folder.relativePath, entry.name);
            // A link is never followed; an FTP listing's name of one carries its target too.
            if (entry.isSymbolicLink) {
                found.symbolicLinks.append({folder.relativePath, entry.name,
                    NameSegmentProblem::none, entry.nameCarriesLinkTarget});
            } else if (const NameSegmentProblem problem = nameSegmentProblem(entry.name);
                       problem != NameSegmentProblem::none) {
                found.refusedNames.append({folder.relativePath, entry.name, problem});
            } else if (entry.kind == RemoteEntry::Kind::directory) {
                if (folder.depth + 1 > limits.maximumDepth)
                    throw FTPError::transferFailed(
                        QStringLiteral("The folder is nested more than %1 levels deep")
                            .arg(limits.maximumDepth));
                found.folders.append(path);
                children.push_back({path, folder.depth + 1});
            } else {
                found.files.append({path, entry.size, entry.modified, entry.modifiedIsExact});
            }
        }
        if (onFolder)
            onFolder(found);
        tree.folders.append(found.folders);
        tree.files.append(found.files);
        tree.symbolicLinks.append(found.symbolicLinks);
        tree.refusedNames.append(found.refusedNames);
        // Reversed onto the stack, so that folders are walked in listing order.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return tree;
}

qint64 RemoteTree::totalBytes() const
{
    qint64 total = 0;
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
    return folder.endsWith(u'/') ? folder + relativePath : folder + u'/' + relativePath;
}

} // namespace Orvanta
