/*
 * Gives the security setting and the protocol their stored texts and reads them back. Each reverse
 * lookup compares against the texts from rawValue(), so a text stands in one place only.
 */
#include "sites/sitesecurity.h"

namespace Orvanta {

QString rawValue(ConnectionSecurity security)
{
    switch (security) {
    case ConnectionSecurity::requireTLS:
        return QStringLiteral("require-tls");
    case ConnectionSecurity::implicitTLS:
        return QStringLiteral("implicit-tls");
    case ConnectionSecurity::plain:
        return QStringLiteral("plain");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<ConnectionSecurity> connectionSecurityFromRawValue(QStringView rawValue)
{
    // A setting missing from this list would still be written, but the site file's reader would
    // then refuse the whole file.
    for (ConnectionSecurity security : {ConnectionSecurity::requireTLS,
             ConnectionSecurity::implicitTLS, ConnectionSecurity::plain}) {
        if (rawValue == Orvanta::rawValue(security))
            return security;
    }
    return std::nullopt;
}

QString rawValue(RemoteProtocol protocol)
{
    switch (protocol) {
    case RemoteProtocol::ftp:
        return QStringLiteral("ftp");
    case RemoteProtocol::sftp:
        return QStringLiteral("sftp");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<RemoteProtocol> remoteProtocolFromRawValue(QStringView rawValue)
{
    for (RemoteProtocol protocol : {RemoteProtocol::ftp, RemoteProtocol::sftp}) {
        // The match is exact: "FTP" or "ftps" gives nothing.
        if (rawValue == Orvanta::rawValue(protocol))
            return protocol;
    }
    return std::nullopt;
}

} // namespace Orvanta
