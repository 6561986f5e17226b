/*
 * Helpers that write, read and compare files on disk for the tests, plus a count of open
 * descriptors taken from /proc, which ties that one to Linux. snapshotOf() reads its files through
 * readFile(), so an unreadable file shows up in a comparison.
 */
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace Orvanta::Testing {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush())
        return false;
    // Set after the flush, since a later write would move the modification time again.
    return !modified.isValid() || file.setFileTime(modified, QFileDevice::FileModificationTime);
}

QByteArray patterned(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // 251 does not divide block sizes such as 256: byte 256 is seed + 5, not seed again.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

int openFileDescriptors()
{
    int open = 0;
    for (const QFileInfo &entry :
        QDir(QStringLiteral("/proc/self/fd"))
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        open += entry.symLinkTarget().contains(QStringLiteral("anon_inode:[eventfd]")) ? 0 : 1;
    return open;
}

Snapshot snapshotOf(const QString &root)
{
    Snapshot snapshot;
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A link to a folder counts as a folder here, but the iterator does not descend into it.
        snapshot.insert(QDir(root).relativeFilePath(path),
            it.fileInfo().isDir() ? QByteArray("<folder>") : readFile(path));
    }
    return snapshot;
}

} // namespace Orvanta::Testing
