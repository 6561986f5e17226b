#pragma once

#include <optional>

#include <QString>

namespace Orvanta {

/// @brief The protocol a site speaks: FTP (plain or over TLS, see ConnectionSecurity) or SFTP
/// over SSH.
enum class RemoteProtocol { ftp, sftp };

/// "ftp" or "sftp", as the site file writes it.
QString rawValue(RemoteProtocol protocol);
std::optional<RemoteProtocol> remoteProtocolFromRawValue(const QString &rawValue);

} // namespace Orvanta
