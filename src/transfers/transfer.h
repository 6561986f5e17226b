#pragma once

#include <optional>

#include <QDateTime>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QUuid>

namespace Orvanta {

/// @brief One upload or download in the transfer queue, compared field by field.
/// Identified by id, a new random UUID for every transfer created.
struct Transfer
{
    enum class Direction { upload, download };
    enum class Status { queued, transferring, completed, failed, cancelled };

    Transfer() = default;
    Transfer(QUrl localURL, QString remotePath, Direction direction, Status status = Status::queued,
        qint64 bytesTransferred = 0, std::optional<qint64> totalBytes = std::nullopt,
        std::optional<QString> error = std::nullopt);

    QUuid id = QUuid::createUuid();
    /// Source file of an upload, destination file of a download.
    QUrl localURL;
    /// Destination of an upload, source of a download.
    QString remotePath;
    Direction direction = Direction::upload;
    Status status = Status::queued;
    qint64 bytesTransferred = 0;
    std::optional<qint64> totalBytes;
    /// The failure's message, when failed.
    std::optional<QString> error;
    /// Bytes a second of the running attempt, once it can be told.
    std::optional<double> bytesPerSecond;
    /// A cancelled upload left the part it had sent on the server.
    bool remotePartLeft = false;
    /// The destination's bytes are kept and the transfer continues after them, on every
    /// attempt (a file resumed at the user's word).
    bool continuesDestination = false;
    /// The folder transfer the file belongs to; null for a file queued on its own.
    QUuid batchId;
    /// Brought back from an earlier run: it waits for the user's Start, never starting by
    /// itself.
    bool waitsForStart = false;
    /// A download's size as the listing it was chosen from gave it, in bytes.
    std::optional<qint64> listedSize;
    /// A download's modification time as the listing it was chosen from gave it, when the
    /// server gave it exactly (in UTC to the second); the server is then not asked again.
    std::optional<QDateTime> listedModified;
    /// A completed transfer whose file could not be given its source's modification time:
    /// why not, in words.
    std::optional<QString> timeNotKept;
    /// The display name of the site the transfer runs against, as it was when queued.
    QString siteName;

    /// The file name of the local file.
    QString displayName() const;
    /// Transferred bytes over total bytes, not clamped; absent without a positive total.
    std::optional<double> progress() const;
    /// "1.5 MB" alone, or "1.5 MB / 3 MB" when the total is known.
    QString formattedProgress() const;
    /// Where the transfer is, in words: "Waiting"; "45% · 1.2 MB/s · 2 min left" (each
    /// part once known); "Completed", or "Completed, but its modification time was not kept: "
    /// and why; "Failed: " and the failure's message; "Cancelled", or
    /// for an upload that left its part on the server "Cancelled; the server keeps the part
    /// sent".
    QString statusText() const;
    /// The failure's message without the engine's "Transfer failed: ", which the row's own
    /// "Failed" says already; empty without an error.
    QString failureReason() const;
    /// Where the row belongs: "Site · ~/Downloads" (the site, then the local file's folder).
    QString placeText() const;
    /// Both ends in full: the remote path on its site and the local path.
    QString toolTip() const;
    /// What a screen reader says for the row: name and state ("report.pdf, Waiting"), a
    /// failure first ("Failed: report.pdf, the server closed the connection after …"); the
    /// description adds the direction, the sizes and both paths.
    QString accessibleText() const;
    QString accessibleDescription() const;
    /// Failed or cancelled: it can be put back in the queue.
    bool canRetry() const;
    /// Brought back from an earlier run and not started since: start() sets it going.
    bool canStart() const { return waitsForStart; }
    /// Waiting or running: it can be stopped.
    bool canCancel() const;
    bool isFinished() const;

    friend bool operator==(const Transfer &, const Transfer &) = default;
};

QString rawValue(Transfer::Direction direction);
std::optional<Transfer::Direction> transferDirectionFromRawValue(const QString &rawValue);
QString rawValue(Transfer::Status status);
std::optional<Transfer::Status> transferStatusFromRawValue(const QString &rawValue);

size_t qHash(const Transfer &transfer, size_t seed = 0) noexcept;

} // namespace Orvanta

Q_DECLARE_METATYPE(Orvanta::Transfer)
