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
        /// Waiting for the user: existing files to replace, skip or resume, or a deletion
        /// to confirm.
        awaitingAnswer,
        /// Files queued (or, for a deletion, entries being deleted).
        running,
        completed,
        failed,
        cancelled,
    };
    enum class ConflictAnswer { replace, skip, resume };

    /// A file that exists at its destination, waiting for the user's answer.
    struct Conflict
    {
        /// The destination's remote path (for an upload its target, for a download its
        /// source), which names the file in the question.
        QString remotePath;
        /// What the destination holds, when it is a file whose size is known.
        std::optional<qint64> existingBytes;
        qint64 sourceBytes = 0;
        /// The destination is shorter and the server offers REST STREAM.
        bool canResume = false;
        friend bool operator==(const Conflict &, const Conflict &) = default;
    };

    /// How the existing files were answered, for the row.
    struct ConflictAnswers
    {
        qsizetype replaced = 0;
        qsizetype skipped = 0;
        qsizetype resumed = 0;
        friend bool operator==(const ConflictAnswers &, const ConflictAnswers &) = default;
    };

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
    /// The local folder a transfer batch works in: where a download goes, where the first
    /// uploaded item lies.
    QString localFolder;
    /// The display name of the site the batch runs against, as it was when started.
    QString siteName;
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
    /// Files that exist at their destination and are still to be answered, in path
    /// order; the first is the one asked about.
    QList<Conflict> conflicts;
    ConflictAnswers conflictAnswers;
    /// Bytes of every queued file, as listed before queueing.
    qint64 plannedBytes = 0;
    qsizetype filesCompleted = 0;
    qsizetype filesFailed = 0;
    /// Completed files whose modification time could not be kept; each file's row says why.
    qsizetype timesNotKept = 0;
    qint64 bytesDone = 0;
    /// A deletion: the entries chosen, and the files and links, and folders, inside them.
    qsizetype removalRoots = 0;
    qsizetype removalFiles = 0;
    qsizetype removalFolders = 0;
    qsizetype removed = 0;
    /// A synchronisation (a download or an upload): only the files that differ, then, when
    /// the user asked, what is only on the destination deleted.
    bool synchronizes = false;
    /// A synchronisation's deletions once its files are done, and those done.
    qsizetype deletionsPlanned = 0;
    qsizetype deleted = 0;

    qsizetype filesTotal() const { return transferIds.size(); }
    /// Every entry a deletion deletes.
    qsizetype removalTotal() const { return removalRoots + removalFiles + removalFolders; }
    bool isFinished() const
    {
        return state == State::completed || state == State::failed || state == State::cancelled;
    }

    friend bool operator==(const TransferBatch &, const TransferBatch &) = default;
};

} // namespace Orvanta
