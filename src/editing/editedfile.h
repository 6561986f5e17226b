#pragma once

#include <optional>

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QUuid>

namespace Orvanta {

/// @brief A server's file opened in a local application: where its private copy is and
/// how far its changes have gone back to the server.
struct EditedFile
{
    Q_DECLARE_TR_FUNCTIONS(EditedFile)

public:
    enum class State {
        /// The copy is being downloaded.
        downloading,
        /// Open; every change so far is on the server.
        editing,
        /// Saved; the upload waits for more saves to settle, or for the server's check.
        changed,
        uploading,
        /// The server's file changed since it was opened: waits for the user's word.
        conflict,
        /// The changes stay in the copy: the user kept the server's file.
        keptServerFile,
        failed,
    };

    QUuid id = QUuid::createUuid();
    QString remotePath;
    QString siteName;
    /// The private copy.
    QString localPath;
    State state = State::downloading;
    /// Saves of the copy that are not on the server yet.
    bool changesNotUploaded = false;
    /// What went wrong last, when failed.
    QString error;
    /// The server's file as last seen: when it differs at the next upload, someone else
    /// changed it.
    std::optional<qint64> serverSize;
    std::optional<QDateTime> serverModified;

    QString name() const;
    /// The state in words: "Downloading…", "Up to date", "Uploading changes…" …
    QString statusText() const;

    friend bool operator==(const EditedFile &, const EditedFile &) = default;
};

} // namespace Orvanta
