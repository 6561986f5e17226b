#include "remote/engine/localfilemode.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvanta::Private {

namespace {

// The file-creation mask, read without changing it (calling umask() to learn it would
// briefly change it for every thread of the process). /proc reports a size of 0, so the
// file is read to its end rather than by its size.
mode_t creationMask()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 022;
    QByteArray status;
    char block[4096];
    for (ssize_t count; (count = ::read(fd, block, sizeof block)) > 0;)
        status.append(block, count);
    ::close(fd);
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("Umask:")) {
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask & 0777);
        }
    }
    return 022;
}

} // namespace

void applyDestinationMode(int fd, const QString &destination)
{
    // Only the permission bits are kept: a plain write would clear set-user-ID and
    // set-group-ID as well.
    struct stat status = {};
    const bool replaces = ::stat(QFile::encodeName(destination).constData(), &status) == 0
        && S_ISREG(status.st_mode);
    ::fchmod(fd, replaces ? mode_t(status.st_mode & 0777) : mode_t(0666) & ~creationMask());
}

} // namespace Orvanta::Private
