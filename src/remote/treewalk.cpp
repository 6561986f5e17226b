/*
 * Keeps the state of a tree walk whose listings may arrive out of order. A folder number goes from
 * m_toList to the caller through takeFolderToList, comes back through setListed or setFailed, and
 * waits until takeInArrived reaches it on the m_next stack. Results, limit errors and listing
 * errors surface only there, which keeps them in walk order. Nothing here locks, so calls from
 * several threads need outside ordering.
 */
#include "remote/treewalk.h"

#include <algorithm>

#include "remote/ftperror.h"

namespace Orvanta {

TreeWalk::TreeWalk(
    QString root, TreeLimits limits, std::function<void(const RemoteTree &)> onFolder)
    : m_root(std::move(root))
    , m_limits(limits)
    , m_onFolder(std::move(onFolder))
{
    // Folder 0 is the walked folder itself, with depth 0 and an empty key, which sorts before the
    // others.
    m_folders.emplace_back();
    m_next.push_back(0);
    m_toList.insert(0);
}

int TreeWalk::foldersToList() const
{
    if (m_toList.empty())
        return 0;
    // The folder taken in next is always listed; others only within the bounds ahead.
    const bool nextIsWaiting = *m_toList.begin() == m_next.back();
    // The folder next in walk order is let through even when the bounds are used up; otherwise
    // nothing could be taken in and the walk would stand still.
    if (m_ahead >= maximumAhead || m_seen + m_entriesAhead > m_limits.maximumEntries)
        return nextIsWaiting ? 1 : 0;
    // With 62 folders ahead and 5 waiting, 2 more may start.
    return int(std::min<qsizetype>(qsizetype(m_toList.size()), maximumAhead - m_ahead));
}

TreeWalk::Listing TreeWalk::takeFolderToList()
{
    const int id = *m_toList.begin();
    m_toList.erase(m_toList.begin());
    ++m_ahead;
    return {id, joinedRemotePath(m_root, m_folders[id].relativePath)};
}

void TreeWalk::setListed(int id, const QList<RemoteEntry> &entries)
{
    Folder &folder = m_folders[id];
    folder.arrived = true;
    folder.entryCount = entries.size();
    m_entriesAhead += entries.size();
    QList<QString> childFolders;
    for (const RemoteEntry &entry : entries) {
        const QString path = joinedRelativePath(folder.relativePath, entry.name);
        // A link is never followed; an FTP listing's name of one carries its target too.
        if (entry.isSymbolicLink) {
            folder.found.symbolicLinks.append({folder.relativePath, entry.name,
                NameSegmentProblem::none, entry.nameCarriesLinkTarget});
        } else if (const NameSegmentProblem problem = nameSegmentProblem(entry.name);
                   problem != NameSegmentProblem::none) {
            folder.found.refusedNames.append({folder.relativePath, entry.name, problem});
        } else if (entry.kind == RemoteEntry::Kind::directory) {
            // With a limit of 64, a folder at depth 64 is accepted and one inside it sets the
            // flag. The error itself waits for takeInArrived.
            folder.tooDeep = folder.tooDeep || folder.depth + 1 > m_limits.maximumDepth;
            folder.found.folders.append(path);
        } else {
            folder.found.files.append({path, entry.size, entry.modified, entry.modifiedIsExact,
                entry.modifiedOnlyToTheDay});
        }
    }
    // Nothing below a folder that ends the walk is listed.
    if (folder.tooDeep)
        return;
    // Copied because push_back below may move the elements of m_folders and leave the folder
    // reference dangling; the loop indexes afresh for the same reason.
    const std::vector<int> parentKey = folder.key;
    const int depth = folder.depth + 1;
    for (qsizetype i = 0; i < m_folders[id].found.folders.size(); ++i) {
        std::vector<int> key = parentKey;
        // Child 1 of child 0 gets the key {0, 1}, which sorts before {1}, so a folder's contents
        // precede its next sibling.
        key.push_back(int(i));
        const int child = int(m_folders.size());
        Folder childFolder;
        childFolder.relativePath = m_folders[id].found.folders[i];
        childFolder.depth = depth;
        childFolder.key = std::move(key);
        m_folders.push_back(std::move(childFolder));
        m_folders[id].children.push_back(child);
        // Inserted after the folder is stored, since the set orders numbers by looking up their
        // keys in m_folders.
        m_toList.insert(child);
    }
}

void TreeWalk::setFailed(int id, std::exception_ptr error)
{
    m_folders[id].arrived = true;
    m_folders[id].error = std::move(error);
}

void TreeWalk::takeInArrived()
{
    while (!m_next.empty() && m_folders[m_next.back()].arrived) {
        const int id = m_next.back();
        m_next.pop_back();
        --m_ahead;
        Folder &folder = m_folders[id];
        // A failed listing ends the walk only when its turn comes, after the folders before it
        // were reported.
        if (folder.error)
            std::rethrow_exception(folder.error);
        m_entriesAhead -= folder.entryCount;
        m_seen += folder.entryCount;
        if (m_seen > m_limits.maximumEntries)
            throw FTPError::transferFailed(QStringLiteral("The folder holds more than %1 entries")
                                               .arg(m_limits.maximumEntries));
        if (folder.tooDeep)
            throw FTPError::transferFailed(
                QStringLiteral("The folder is nested more than %1 levels deep")
                    .arg(m_limits.maximumDepth));
        if (m_onFolder)
            m_onFolder(folder.found);
        m_tree.folders.append(folder.found.folders);
        m_tree.files.append(folder.found.files);
        m_tree.symbolicLinks.append(folder.found.symbolicLinks);
        m_tree.refusedNames.append(folder.found.refusedNames);
        // The tree has these entries now, so the folder's own lists are let go.
        folder.found = {};
        // Reversed onto the stack, so that folders are taken in listing order.
        m_next.insert(m_next.end(), folder.children.rbegin(), folder.children.rend());
    }
}

} // namespace Orvanta
