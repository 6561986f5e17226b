/*
 * Carries a file's modification time over a transfer in either direction. A download takes the
 * listed time, or else asks the server for one, and sets it on the local file; an upload reads the
 * local time and has the server set it. Failures come back as translated text rather than as
 * exceptions, so the caller can report them beside a transfer that did succeed.
 */
#include "transfers/timekeeping.h"

#include <cerrno>
#include <cstring>
#include <exception>

#include <QCoreApplication>
#include <QFile>

#include <QCoroFuture>

#include <fcntl.h>
#include <sys/stat.h>

#include "remote/failuretext.h"
#include "remote/remoteclient.h"

namespace Orvanta {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Orvanta::TimeKeeping", text);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Why the server's side failed, in plain words where the server lacks the command.
QString serverReason(const std::exception_ptr &failure, bool setting)
{
    const std::optional<FTPError> error = engineError(failure);
    // Only this case gets words of its own; any other failure keeps failureText's message.
    if (error && error->errorCase() == FTPError::Case::notOffered)
        return setting ? tr("the server cannot set modification times")
                       : tr("the server does not give modification times");
    return failureText(failure);
}

} // namespace

std::optional<QDateTime> localModificationTime(const QString &path)
{
    struct stat status = {};
    // stat follows symbolic links, so a link gives its target's time.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(status.st_mtim.tv_sec), Qt::UTC);
}

TimeKeeping setLocalModificationTime(const QString &path, const QDateTime &time)
{
    // The first element is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time.
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {time_t(time.toSecsSinceEpoch()), 0},
    };
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return tr("the local file's time could not be set: %1").arg(systemText(errno));
    return std::nullopt;
}

// The arguments are taken by value because the coroutine still uses them after a wait, when the
// caller's own objects may be gone.
QCoro::Task<TimeKeeping> keepDownloadedTime(std::shared_ptr<RemoteClient> client,
    QString remotePath, QString localPath, std::optional<QDateTime> listedTime)
{
    QDateTime time;
    if (listedTime) {
        time = *listedTime;
    } else {
        try {
            time = co_await client->modificationTime(remotePath);
        } catch (...) {
            co_return serverReason(std::current_exception(), false);
        }
    }
    co_return setLocalModificationTime(localPath, time);
}

QCoro::Task<TimeKeeping> keepUploadedTime(
    std::shared_ptr<RemoteClient> client, QString localPath, QString remotePath)
{
    const std::optional<QDateTime> time = localModificationTime(localPath);
    if (!time)
        co_return tr("the local file's time could not be read: %1").arg(systemText(errno));
    try {
        co_await client->setModificationTime(remotePath, *time);
    } catch (...) {
        co_return serverReason(std::current_exception(), true);
    }
    co_return std::nullopt;
}

} // namespace Orvanta
