/*
 * Maps each protocol to a fixed text and back.
 */
#include "common/remoteprotocol.h"

namespace Orvanta {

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

std::optional<RemoteProtocol> remoteProtocolFromRawValue(const QString &rawValue)
{
    // Compares with rawValue() so both directions share one spelling. A new protocol must be added
    // to this list too, or its text is not recognised.
    for (const RemoteProtocol protocol : {RemoteProtocol::ftp, RemoteProtocol::sftp}) {
        if (rawValue == Orvanta::rawValue(protocol))
            return protocol;
    }
    return std::nullopt;
}

} // namespace Orvanta
