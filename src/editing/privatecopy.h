#pragma once

#include <optional>

#include <QString>

namespace Orvanta::PrivateCopy {

/// Where the copies of edited files live: Orvanta/Editing under the user's cache folder.
QString root();
/// The local name of a copy of the server's file @p serverName: always one path segment
/// (a "/", NUL or line break becomes "_"; an empty, "." or ".." name becomes "file").
QString localName(const QString &serverName);
/// Makes a new folder of its own for one copy below root(), readable by the user alone
/// (0700, as are the folders above it that Orvanta makes); nothing on failure, with the
/// reason in @p error.
std::optional<QString> makeFolder(QString *error);
/// Makes the copy readable and writable by the user alone (0600).
bool makePrivate(const QString &filePath);
/// Removes a copy's folder with everything in it; a folder outside root() is left alone.
void removeFolder(const QString &folder);

} // namespace Orvanta::PrivateCopy
