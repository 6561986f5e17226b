/*
 * Makes, names and removes the folders that hold local copies, readable by their owner alone.
 * makeFolder() builds a new folder with a random name below root(), localName() turns the server's
 * name into one usable inside it, and removeFolder() deletes only what lies below that root.
 */
#include "editing/privatecopy.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace Orvanta::PrivateCopy {

namespace {

constexpr QFile::Permissions ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner
    | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

bool makePrivateFolder(const QString &path)
{
    // A folder that exists already is accepted, but its permissions are still set back to the
    // owner's below.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(path).isDir() && QFile::setPermissions(path, ownerOnlyFolder);
}

} // namespace

QString root()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/Orvanta/Editing");
}

QString localName(const QString &serverName)
{
    QString name = serverName;
    for (QChar &c : name) {
        // A slash would point into another folder: "a/b" becomes "a_b".
        if (c == u'/' || c == QChar(0) || c == u'\r' || c == u'\n')
            c = u'_';
    }
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QStringLiteral("file");
    return name;
}

std::optional<QString> makeFolder(QString *error)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString orvanta = cache + QStringLiteral("/Orvanta");
    const QString folder
        = root() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // mkdir() makes one level at a time, so the parents come first.
    if (!QDir().mkpath(cache) || !makePrivateFolder(orvanta) || !makePrivateFolder(root())
        || !makePrivateFolder(folder)) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    return folder;
}

bool makePrivate(const QString &filePath)
{
    return QFile::setPermissions(
        filePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

void removeFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    // The path is cleaned first so that ".." cannot lead out, and the added slash keeps the root
    // itself from being removed.
    if (folder.isEmpty() || !clean.startsWith(root() + u'/'))
        return;
    QDir(clean).removeRecursively();
}

} // namespace Orvanta::PrivateCopy
