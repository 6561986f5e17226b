#pragma once

#include <utility>

#include <QFile>
#include <QString>

namespace Orvanta {
class FTPError;
} // namespace Orvanta

namespace Orvanta::Private {

/// The system's text for an errno value.
QString systemMessage(int error);

/// @brief A local file descriptor closed on every way out; a close error is ignored.
class LocalFile final
{
public:
    explicit LocalFile(int fd, qint64 size = 0)
        : m_fd(fd)
        , m_size(size)
    { }
    ~LocalFile();
    LocalFile(LocalFile &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
        , m_size(other.m_size)
    { }
    LocalFile(const LocalFile &) = delete;
    LocalFile &operator=(const LocalFile &) = delete;

    int fd() const { return m_fd; }
    /// The file's size when it was opened for an upload.
    qint64 size() const { return m_size; }
    /// Hands the descriptor over; nothing is closed here any more.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
    qint64 m_size;
};

/// Opens the local file an upload sends, checked before the server is asked to store
/// anything, so that a vanished file or a folder never truncates a remote file of the same
/// name. Throws FTPError::localFileError.
LocalFile openUploadSource(const QString &localPath);

/// Writes a block to a local file; the failure's text is the system's own. Signals are
/// blocked on the I/O thread, so no call is cut short.
void writeAll(int fd, const char *bytes, qsizetype length);

/// @brief Where a download's bytes go until the server has confirmed them: the caller's
/// partial file, kept on failure so that a later attempt can continue it, or else a
/// temporary file of its own beside the destination, removed on failure. Used by every
/// engine; the bytes are written in order, so a kept part is always a prefix of the file.
class DownloadFile final
{
public:
    /// With @p inPlace the destination itself is continued, and never removed.
    DownloadFile(const QString &destination, const QString &partialPath, bool inPlace);
    ~DownloadFile();
    DownloadFile(const DownloadFile &) = delete;
    DownloadFile &operator=(const DownloadFile &) = delete;

    /// The bytes a partial file already holds.
    qint64 existingBytes() const;
    /// Opens the file to continue after keptBytes, or to start it over when 0.
    void open(qint64 keptBytes);
    int handle() const { return m_file.handle(); }
    /// Removes the file on the way out even when it is the caller's.
    void discard() { m_discarded = true; }
    /// Makes the bytes the destination's, in one step.
    void commit();

private:
    /// The system's reason follows, as it gave it ("Permission denied").
    FTPError creationFailure(const QString &reason) const;

    QString m_shownDestination;
    QString m_destination;
    QString m_path;
    bool m_isTemporary;
    bool m_isInPlace;
    bool m_committed = false;
    bool m_discarded = false;
    QFile m_file;
};

} // namespace Orvanta::Private
