#include "ftp/private/localfilemode.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>

namespace Orvanta::Private {

namespace {

// The file-creation mask, read without changing it (calling umask() to learn it would
// briefly change it for every thread of the process).
mode_t creationMask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    return 022;
}

} // namespace

void applyPlainCreateMode(int fd)
{
    ::fchmod(fd, mode_t(0666) & ~creationMask());
}

} // namespace Orvanta::Private
