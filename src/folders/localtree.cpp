/*
 * Walks a local folder depth first with an explicit stack instead of recursion, sorting each entry
 * by its own type into the lists of a LocalTree. readFolder reads one folder completely and throws
 * a QString on failure; walkLocalTree catches it and returns it as the tree's error, together with
 * what was gathered so far. The entry limit counts over the whole walk, the depth limit per
 * branch.
 */
#include "folders/localtree.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTimeZone>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvanta {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LocalTree", text);
}

struct PendingFolder
{
    QString relativePath;
    int depth = 0;
};

QString joinedLocal(const QString &folder, const QString &relativePath)
{
    return relativePath.isEmpty() ? folder : folder + u'/' + relativePath;
}

struct DirectoryEntry
{
    QString name;
    struct stat status
    {
    };
};

/// The entries of one folder without following links, in name order; throws the system's
/// message when the folder cannot be read.
std::vector<DirectoryEntry> readFolder(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    DIR *directory = opendir(encoded.constData());
    if (!directory)
        throw QString::fromLocal8Bit(std::strerror(errno));
    std::vector<DirectoryEntry> entries;
    const int descriptor = dirfd(directory);
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // has to be zero before each call.
    errno = 0;
    while (const dirent *entry = readdir(directory)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        DirectoryEntry read;
        read.name = QFile::decodeName(name);
        // The name is resolved against the open directory, not by path again, so the status
        // belongs to the folder being read even if its path changes meanwhile. An entry that
        // vanishes after readdir returned it fails the whole folder.
        if (fstatat(descriptor, name, &read.status, AT_SYMLINK_NOFOLLOW) != 0) {
            // Saved first, as closedir may overwrite errno before the message is built.
            const int error = errno;
            closedir(directory);
            throw QString::fromLocal8Bit(std::strerror(error));
        }
        entries.push_back(std::move(read));
        errno = 0;
    }
    const int error = errno;
    closedir(directory);
    if (error != 0)
        throw QString::fromLocal8Bit(std::strerror(error));
    std::sort(entries.begin(), entries.end(),
        [](const DirectoryEntry &a, const DirectoryEntry &b) { return a.name < b.name; });
    return entries;
}

} // namespace

LocalTree walkLocalTree(const QString &root, const TreeLimits &limits)
{
    LocalTree tree;
    qsizetype seen = 0;
    std::vector<PendingFolder> pending {{QString(), 0}};
    while (!pending.empty()) {
        const PendingFolder folder = std::move(pending.back());
        pending.pop_back();
        std::vector<DirectoryEntry> entries;
        try {
            entries = readFolder(joinedLocal(root, folder.relativePath));
        } catch (const QString &message) {
            tree.error = tr("Cannot read the folder “%1”: %2")
                             .arg(joinedLocal(root, folder.relativePath), message);
            return tree;
        }
        seen += qsizetype(entries.size());
        // Checked before the folder's entries are sorted into the tree, so none of them are listed
        // when it fails. With a limit of 10, a folder of 6 entries followed by one of 5 gives 11
        // and stops the walk; exactly 10 passes.
        if (seen > limits.maximumEntries) {
            tree.error = tr("The folder holds more than %1 entries").arg(limits.maximumEntries);
            return tree;
        }
        std::vector<PendingFolder> children;
        for (const DirectoryEntry &entry : entries) {
            const QString path = joinedRelativePath(folder.relativePath, entry.name);
            const mode_t type = entry.status.st_mode & S_IFMT;
            if (type == S_IFLNK) {
                tree.symbolicLinks.append(path);
            } else if (type == S_IFDIR) {
                // The root has depth 0. With a maximum of 2, "a/b" is still listed and read, but
                // finding a folder "a/b/c" ends the walk, even if that folder is empty.
                if (folder.depth + 1 > limits.maximumDepth) {
                    tree.error = tr("The folder is nested more than %1 levels deep")
                                     .arg(limits.maximumDepth);
                    return tree;
                }
                tree.folders.append(path);
                children.push_back({path, folder.depth + 1});
            } else if (type == S_IFREG) {
                tree.files.append({path, qint64(entry.status.st_size),
                    QDateTime::fromSecsSinceEpoch(entry.status.st_mtim.tv_sec, QTimeZone::utc())});
            } else {
                tree.specialFiles.append(path);
            }
        }
        // Pushed in reverse because the stack is taken from its back: children "a" and "b" go in
        // as "b", "a", so "a" and everything below it is walked before "b".
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return tree;
}

} // namespace Orvanta
