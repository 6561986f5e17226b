#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "remote/remotetree.h"

namespace Orvanta {

/// @brief Everything below one local folder, as a walk found it, without following any
/// symbolic link. Paths are relative to the walked folder and joined with "/"; folders come
/// before anything inside them, each folder's entries in name order.
struct LocalTree
{
    struct File
    {
        QString relativePath;
        qint64 size = 0;
        /// The last modification, to the second, in UTC.
        QDateTime modified;
    };

    QList<QString> folders;
    QList<File> files;
    /// Symbolic links, to folders or files: never followed, listed as skipped.
    QList<QString> symbolicLinks;
    /// Sockets, pipes and devices: nothing to send.
    QList<QString> specialFiles;
    /// Why the walk stopped: an unreadable folder or a limit; the tree is then incomplete.
    std::optional<QString> error;
};

/// Walks the local folder @p root. Blocking; any thread.
LocalTree walkLocalTree(const QString &root, const TreeLimits &limits = {});

} // namespace Orvanta
