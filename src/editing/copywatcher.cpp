#include "editing/copywatcher.h"

#include <sys/stat.h>

#include <QFileInfo>

namespace Orvanta {

CopyWatcher::CopyWatcher(const QString &path, std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_last(signatureOf(path))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(delay);
    connect(&m_delay, &QTimer::timeout, this, &CopyWatcher::saved);
    m_watcher.addPath(QFileInfo(path).absolutePath());
    m_watcher.addPath(path);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CopyWatcher::look);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &CopyWatcher::look);
}

CopyWatcher::Signature CopyWatcher::signatureOf(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFileInfo(path).absoluteFilePath().toLocal8Bit().constData(), &status) != 0)
        return {};
    constexpr qint64 nanoseconds = 1000000000;
    return {true, qint64(status.st_size), qint64(status.st_ino),
        qint64(status.st_mtim.tv_sec) * nanoseconds + status.st_mtim.tv_nsec,
        qint64(status.st_ctim.tv_sec) * nanoseconds + status.st_ctim.tv_nsec};
}

void CopyWatcher::look()
{
    const Signature now = signatureOf(m_path);
    if (!now.exists)
        return; // Between an editor's delete and its new file: the save is not done yet.
    // A file renamed over the copy is a new file the watcher does not hold yet.
    if (!m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    if (now == m_last)
        return;
    m_last = now;
    m_delay.start();
}

} // namespace Orvanta
