/*
 * Turns the verdict of a host key check into the error that refuses the connection, packing host,
 * port and key details into it.
 */
#include "sftp/private/hostkeyerrors.h"

namespace Orvanta::Private {

HostKeyInfo hostKeyInfo(
    const QString &host, qint64 port, const HostKeyIdentity &key, const QString &file)
{
    HostKeyInfo info;
    info.host = host;
    info.port = port;
    info.keyType = key.type;
    info.fingerprint = key.fingerprint;
    info.knownHostsFile = file;
    return info;
}

FTPError unknownHostKeyError(const QString &host, qint64 port, const HostKeyVerdict &verdict)
{
    return FTPError::unknownHostKey(hostKeyInfo(host, port, verdict.presented, {}));
}

FTPError changedHostKeyError(const QString &host, qint64 port, const HostKeyVerdict &verdict)
{
    // Only the known key names a file; without one in the verdict, its type and fingerprint come
    // out empty.
    return FTPError::changedHostKey(hostKeyInfo(host, port, verdict.presented, {}),
        hostKeyInfo(host, port, verdict.known.value_or(HostKeyIdentity()), verdict.knownFile));
}

} // namespace Orvanta::Private
