#pragma once

#include <optional>

#include <QString>
#include <QStringView>

#include "common/connectionsecurity.h"
#include "common/remoteprotocol.h"

namespace Orvanta {

/// The stored form of a site's security: "require-tls", "implicit-tls" or "plain".
QString rawValue(ConnectionSecurity security);

/// The setting whose raw value is exactly @p rawValue, otherwise nothing.
std::optional<ConnectionSecurity> connectionSecurityFromRawValue(QStringView rawValue);

/// The stored form of a site's protocol: "ftp" or "sftp".
QString rawValue(RemoteProtocol protocol);
std::optional<RemoteProtocol> remoteProtocolFromRawValue(QStringView rawValue);

} // namespace Orvanta
