#pragma once

#include <optional>

#include <QString>

namespace Orvanta {

/// What is at a local path, looked at without following a link.
enum class LocalEntryKind { absent, folder, regularFile, symbolicLink, other };

LocalEntryKind localEntryKindAt(const QString &path);

/// The last segment of a local path, trailing slashes ignored.
QString localName(const QString &path);

/// Makes the folder @p relativePath (single segments joined with "/") inside @p base, one
/// segment at a time, reusing folders that exist. Nothing is followed: a symbolic link or a
/// file where a folder belongs fails with a readable reason, so that nothing is ever
/// written outside @p base. @p base itself must be a folder.
std::optional<QString> makeLocalFolder(const QString &base, const QString &relativePath);

} // namespace Orvanta
