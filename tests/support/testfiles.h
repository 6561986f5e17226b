#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

namespace Orvanta::Testing {

/// The file's bytes, or "(unreadable)" so that a missing file never passes for an empty one.
QByteArray readFile(const QString &path);

/// Replaces the file with @p bytes, creating its folders; a valid @p modified becomes its
/// modification time. False when any step fails.
[[nodiscard]] bool writeFile(
    const QString &path, const QByteArray &bytes, const QDateTime &modified = {});

/// @p size bytes that repeat only every 251 bytes, from @p seed on: a block lost, doubled or
/// out of place changes the content.
QByteArray patterned(qint64 size, char seed);

/// The process's open sockets and files, for leak checks. The event descriptor each I/O
/// thread brings is left out: the engine's pool starts threads as its queues need them.
int openFileDescriptors();

/// Every entry below a folder by its relative path: folders as "<folder>", files as their
/// bytes.
using Snapshot = QMap<QString, QByteArray>;
Snapshot snapshotOf(const QString &root);

} // namespace Orvanta::Testing
