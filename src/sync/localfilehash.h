#pragma once

#include <QByteArray>
#include <QString>

namespace Orvanta {

/// The SHA-256 digest of the local file @p path, read a piece at a time so that memory does
/// not grow with the file. Throws FTPError::localFileError naming the file when it cannot
/// be read to its end.
QByteArray localFileSha256(const QString &path);

} // namespace Orvanta
