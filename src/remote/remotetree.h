#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "remote/namesegment.h"
#include "remote/remoteentry.h"

namespace Orvanta {

/// @brief Everything below one remote folder, as a walk found it. Paths are relative to the
/// walked folder, made of names checked to be single segments and joined with "/"; folders
/// come before anything inside them, in listing order.
struct RemoteTree
{
    struct File
    {
        QString relativePath;
        std::optional<qint64> size;
        std::optional<QDateTime> modified;
        /// The server gave the time itself, in UTC to the second.
        bool modifiedIsExact = false;
        /// As RemoteEntry's: the listing gave the day alone.
        bool modifiedOnlyToTheDay = false;
    };
    /// An entry that was not taken: a symbolic link (never followed), or a name that is
    /// not one segment. Its name is as listed, so it may hold a "/"; its folder does not.
    struct Left
    {
        QString folder;
        QString name;
        NameSegmentProblem problem = NameSegmentProblem::none;
        /// As RemoteEntry's: a link's name is "name -> target" as an FTP listing shows it.
        bool nameCarriesLinkTarget = false;

        /// The folder and the name, for showing only: never a path to use.
        QString shownPath() const;
        /// A link's own name, as RemoteEntry::nameOnServer gives it.
        QString nameOnServer() const;
    };

    QList<QString> folders;
    QList<File> files;
    QList<Left> symbolicLinks;
    QList<Left> refusedNames;

    qint64 totalBytes() const;
};

/// @brief Bounds that end a hostile or looping tree with a clear error.
struct TreeLimits
{
    /// Folders below the walked one, counting its children as depth 1.
    int maximumDepth = 64;
    /// Entries of every kind seen in one walk.
    qsizetype maximumEntries = 1000000;
};

/// What a walk's listings are for.
enum class WalkPurpose {
    /// The most exact facts the server gives.
    reading,
    /// Deleting what is found: every symbolic link shows as one, never as what it points
    /// to, even where that costs exact times. Over FTP this lists with LIST, since many
    /// servers' MLSD describe a link by its target (a link to a folder as a folder) and
    /// leave broken ones out.
    deleting,
};

/// Walks the remote folder @p root depth first, listing each folder (hidden names too) with
/// @p listFolder, which gets the folder's path. Throws FTPError, also when the tree goes
/// deeper or holds more entries than @p limits allow. @p onFolder, when set, gets what each
/// listing added, as it is found. The one walk of every engine.
RemoteTree walkRemoteTree(const QString &root, const TreeLimits &limits,
    const std::function<QList<RemoteEntry>(const QString &folder)> &listFolder,
    const std::function<void(const RemoteTree &found)> &onFolder = {});

/// "a" and "b" give "a/b"; an empty parent gives the name alone.
QString joinedRelativePath(const QString &parent, const QString &name);
/// "/pub" and "a/b" give "/pub/a/b"; an empty relative path gives the folder itself.
QString joinedRemotePath(const QString &folder, const QString &relativePath);

} // namespace Orvanta
