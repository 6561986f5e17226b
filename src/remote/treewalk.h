#pragma once

#include <exception>
#include <functional>
#include <set>
#include <vector>

#include <QList>
#include <QString>

#include "remote/remoteentry.h"
#include "remote/remotetree.h"

namespace Orvanta {

/// @brief The rules of one walk of a remote tree, apart from how its folders are listed.
/// Folders may be listed in any order and several at once; what each adds is taken in
/// depth-first order, so the tree, the calls of onFolder and the error are those of a walk
/// that lists one folder after another.
class TreeWalk
{
public:
    /// A folder to list: its number in this walk and its path on the server.
    struct Listing
    {
        int id = 0;
        QString path;
    };

    /// Listings may arrive this many folders ahead of the one taken in next.
    static constexpr int maximumAhead = 64;

    TreeWalk(QString root, TreeLimits limits, std::function<void(const RemoteTree &)> onFolder);
    TreeWalk(const TreeWalk &) = delete;
    TreeWalk &operator=(const TreeWalk &) = delete;

    /// Every folder is taken in.
    bool isDone() const { return m_next.empty(); }
    /// Folders that may be listed now: the first in walk order of those known, and more
    /// while the listings ahead stay within maximumAhead and the entry limit.
    int foldersToList() const;
    /// The first of them; only when foldersToList() is above 0.
    Listing takeFolderToList();
    void setListed(int id, const QList<RemoteEntry> &entries);
    void setFailed(int id, std::exception_ptr error);
    /// Takes in the listings that have arrived for the folders next in walk order, calling
    /// onFolder for each; throws what the walk fails with.
    void takeInArrived();
    RemoteTree takeTree() { return std::move(m_tree); }

private:
    struct Folder
    {
        QString relativePath;
        int depth = 0;
        /// Its place in walk order: the child numbers from the root down.
        std::vector<int> key;
        bool arrived = false;
        std::exception_ptr error;
        qsizetype entryCount = 0;
        RemoteTree found;
        /// A folder in it lies deeper than the limit.
        bool tooDeep = false;
        std::vector<int> children;
    };

    /// Walk order of folder numbers.
    struct EarlierInWalk
    {
        const std::vector<Folder> *folders;
        bool operator()(int a, int b) const { return (*folders)[a].key < (*folders)[b].key; }
    };

    QString m_root;
    TreeLimits m_limits;
    std::function<void(const RemoteTree &)> m_onFolder;
    std::vector<Folder> m_folders;
    /// The folders still to take in, the next last.
    std::vector<int> m_next;
    /// Known and not listed yet, by walk order.
    std::set<int, EarlierInWalk> m_toList {EarlierInWalk {&m_folders}};
    /// Listed (or being listed) and not taken in yet.
    int m_ahead = 0;
    qsizetype m_entriesAhead = 0;
    qsizetype m_seen = 0;
    RemoteTree m_tree;
};

} // namespace Orvanta
