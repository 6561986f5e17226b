#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QUuid>

namespace Orvanta {

/// @brief One folder transfer or tree deletion: the files it queued, what it left out and
/// why, and where it is. Compared field by field; identified by id.
struct TransferBatch
{
    enum class Kind { download, upload, removal };
    enum class State {
        /// Walking the trees and making folders.
        preparing,
        /// Waiting for the user: existing files to replace or skip, or a deletion to confirm.
        awaitingAnswer,
        /// Files queued (or, for a deletion, entries being deleted).
        running,
        completed,
        failed,
        cancelled,
    };
    enum class ConflictAnswer { replace, skip };

    /// An entry the batch did not transfer, with the reason shown to the user.
    struct LeftItem
    {
        QString path;
        QString reason;
        friend bool operator==(const LeftItem &, const LeftItem &) = default;
    };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::download;
    /// The folder's name, or "3 items" for several.
    QString name;
    /// The remote folder the batch works in: the parent of what is downloaded, uploaded
    /// into or deleted.
    QString remoteFolder;
    State state = State::preparing;
    /// Why the batch failed as a whole, or what is left after a deletion stopped.
    std::optional<QString> error;
    /// The queued files, in queue order.
    QList<QUuid> transferIds;
    /// Symbolic links, special files and files skipped on a conflict.
    QList<LeftItem> skipped;
    /// Names that are not one segment and destinations that are in the way.
    QList<LeftItem> refused;
    qsizetype folderCount = 0;
    /// Files that exist at their destination, while the answer is awaited.
    qsizetype conflictCount = 0;
    std::optional<ConflictAnswer> conflictAnswer;
    /// Bytes of every queued file, as listed before queueing.
    qint64 plannedBytes = 0;
    qsizetype filesCompleted = 0;
    qsizetype filesFailed = 0;
    qint64 bytesDone = 0;
    /// A deletion: files and links, and folders, the root included.
    qsizetype removalFiles = 0;
    qsizetype removalFolders = 0;
    qsizetype removed = 0;

    qsizetype filesTotal() const { return transferIds.size(); }
    bool isFinished() const
    {
        return state == State::completed || state == State::failed || state == State::cancelled;
    }

    friend bool operator==(const TransferBatch &, const TransferBatch &) = default;
};

} // namespace Orvanta
