/*
 * Hashes a file through one reused buffer and throws rather than return the digest of only part of
 * it.
 */
#include "sync/localfilehash.h"

#include <QCryptographicHash>
#include <QFile>

#include "remote/ftperror.h"

namespace Orvanta {

namespace {

constexpr qsizetype pieceSize = 256 * 1024;

} // namespace

QByteArray localFileSha256(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool whole = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QByteArray piece(pieceSize, Qt::Uninitialized);
    while (whole) {
        const qint64 read = file.read(piece.data(), piece.size());
        if (read <= 0) {
            // read() returns 0 at the end and -1 on an error. An empty file ends at the first call
            // and yields the digest of no bytes.
            whole = read == 0;
            break;
        }
        hash.addData(QByteArrayView(piece.constData(), read));
    }
    if (!whole)
        throw FTPError::localFileError(path
            + QStringLiteral(": cannot be read to compare its contents (%1)")
                  .arg(file.errorString()));
    return hash.result();
}

} // namespace Orvanta
