#pragma once

namespace Orvanta {

/// @brief The protocol a site speaks: FTP (plain or over TLS, see ConnectionSecurity) or SFTP
/// over SSH.
enum class RemoteProtocol { ftp, sftp };

} // namespace Orvanta
