/*
 * Reads the type of a local path with lstat, so a link in the last position shows up as a link and
 * not as its target. The entry lookup and the folder maker share that reading through typeAt,
 * where nullopt stands for any lstat failure, not only a missing path.
 */
#include "folders/localfolders.h"

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace Orvanta {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LocalFolders", text);
}

std::optional<mode_t> typeAt(const QString &path)
{
    struct stat status
    {
    };
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status.st_mode & S_IFMT;
}

} // namespace

LocalEntryKind localEntryKindAt(const QString &path)
{
    const std::optional<mode_t> type = typeAt(path);
    if (!type)
        return LocalEntryKind::absent;
    if (*type == S_IFDIR)
        return LocalEntryKind::folder;
    if (*type == S_IFREG)
        return LocalEntryKind::regularFile;
    if (*type == S_IFLNK)
        return LocalEntryKind::symbolicLink;
    return LocalEntryKind::other;
}

QString localName(const QString &path)
{
    QString trimmed = path;
    // A lone "/" is kept and then yields an empty name; "/a/b//" is cut to "/a/b" and yields "b".
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

std::optional<QString> makeLocalFolder(const QString &base, const QString &relativePath)
{
    QString path = base;
    for (const QString &segment : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + segment;
        const std::optional<mode_t> type = typeAt(path);
        if (type == S_IFDIR)
            continue;
        if (type == S_IFLNK)
            return tr("A symbolic link is in the way at “%1”; links are never followed").arg(path);
        if (type)
            return tr("A file is in the way at “%1”").arg(path);
        // EEXIST is let through because something else may have made the entry since typeAt
        // looked. The check below then decides whether that entry is a real folder, since mkdir
        // reports EEXIST for a file or a link as well.
        if (mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            return tr("Cannot create the folder “%1”: %2").arg(path, reason);
        }
        if (typeAt(path) != S_IFDIR)
            return tr("A file is in the way at “%1”").arg(path);
    }
    return std::nullopt;
}

} // namespace Orvanta
