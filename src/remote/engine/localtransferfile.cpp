/*
 * Handles the local end of a transfer: the checked source of an upload, and the file that gathers
 * a download until it takes the destination's place. A DownloadFile reports through
 * existingBytes() what can be continued, is opened with the count to keep, takes bytes through its
 * handle and ends with commit(). Flags set along the way tell the destructor whether an
 * uncommitted file is removed or kept. Failures are thrown as FTPError::localFileError.
 */
#include "remote/engine/localtransferfile.h"

#include <cerrno>
#include <cstring>

#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "remote/ftperror.h"
#include "remote/engine/ioqueue.h"
#include "remote/engine/localfilemode.h"

namespace Orvanta::Private {

QString systemMessage(int error)
{
    return QString::fromUtf8(std::strerror(error));
}

LocalFile::~LocalFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

LocalFile openUploadSource(const QString &localPath)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
    LocalFile file(
        ::open(QFile::encodeName(localPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd() < 0)
        throw FTPError::localFileError(systemMessage(errno));
    struct stat status = {};
    if (::fstat(file.fd(), &status) != 0)
        throw FTPError::localFileError(systemMessage(errno));
    if (!S_ISREG(status.st_mode))
        throw FTPError::localFileError(S_ISDIR(status.st_mode)
                ? systemMessage(EISDIR)
                : localPath + QStringLiteral(" is not a regular file"));
    // Ownership of the descriptor moves to a second LocalFile that carries the size; the first
    // then holds -1 and closes nothing.
    return LocalFile(file.release(), qint64(status.st_size));
}

void writeAll(int fd, const char *bytes, qsizetype length)
{
    // write() may take fewer bytes than offered: if 4 of 10 are written, the next round starts 4
    // bytes further on with 6 left.
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(length));
        if (written < 0)
            throw FTPError::localFileError(systemMessage(errno));
        bytes += written;
        length -= written;
    }
}

// inPlace wins over partialPath; with neither, m_path stays empty until open() creates the
// temporary file.
DownloadFile::DownloadFile(const QString &destination, const QString &partialPath, bool inPlace)
    : m_shownDestination(destination)
    // A symlink stays: the file it points to is the one replaced.
    , m_destination(
          QFileInfo(destination).isSymLink() ? QFileInfo(destination).symLinkTarget() : destination)
    , m_path(inPlace ? m_destination : partialPath)
    , m_isTemporary(!inPlace && partialPath.isEmpty())
    , m_isInPlace(inPlace)
{ }

DownloadFile::~DownloadFile()
{
    if (m_file.isOpen())
        m_file.close();
    // The caller's part is kept for a later attempt, unless there will be none
    // because the application is quitting.
    if ((m_isTemporary || m_discarded || Private::areIoQueuesClosed()) && !m_committed
        && !m_isInPlace && !m_path.isEmpty())
        QFile::remove(m_path);
}

qint64 DownloadFile::existingBytes() const
{
    if (m_isTemporary)
        return 0;
    struct stat status = {};
    const QByteArray path = QFile::encodeName(m_path);
    // A missing path or anything but a regular file counts as 0, so there is nothing to continue.
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode)
        ? qint64(status.st_size)
        : 0;
}

void DownloadFile::open(qint64 keptBytes)
{
    // A folder at the destination could never be replaced by the finished file.
    if (QFileInfo(m_destination).isDir())
        throw creationFailure(systemMessage(EISDIR));
    if (m_isTemporary) {
        // Created beside the destination because rename() in commit() cannot cross file systems.
        QTemporaryFile temporary(m_destination + QStringLiteral(".orvanta-download-XXXXXX"));
        // The file must outlive this local object, since m_file reopens it by name below.
        temporary.setAutoRemove(false);
        if (!temporary.open())
            throw creationFailure(temporary.errorString());
        m_path = temporary.fileName();
        temporary.close();
    }
    m_file.setFileName(m_path);
    const bool opened = keptBytes > 0 ? m_file.open(QIODevice::WriteOnly | QIODevice::Append)
                                      : m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!opened)
        throw creationFailure(m_file.errorString());
    // New bytes are appended, so any other size would leave a gap or an overlap in the result.
    if (keptBytes > 0 && m_file.size() != keptBytes)
        throw creationFailure(QStringLiteral("the part kept changed size"));
    // Done before the rename, while the old file's mode can still be read; the rename carries the
    // mode along.
    Private::applyDestinationMode(m_file.handle(), m_destination);
}

FTPError DownloadFile::creationFailure(const QString &reason) const
{
    return FTPError::localFileError(
        QStringLiteral("Could not create file at %1: %2").arg(m_shownDestination, reason));
}

void DownloadFile::commit()
{
    const bool synced = ::fsync(m_file.handle()) == 0;
    // Saved at once because close() may overwrite errno.
    const int syncError = errno;
    m_file.close();
    if (!synced)
        throw FTPError::localFileError(systemMessage(syncError));
    // Renaming only after the sync keeps unsynced data from replacing the old file.
    if (!m_isInPlace
        && ::rename(
               QFile::encodeName(m_path).constData(), QFile::encodeName(m_destination).constData())
            != 0)
        throw FTPError::localFileError(systemMessage(errno));
    m_committed = true;
}

} // namespace Orvanta::Private
