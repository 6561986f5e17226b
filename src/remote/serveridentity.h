#pragma once

#include <variant>

#include "remote/certificateinfo.h"
#include "remote/hostkeyinfo.h"

namespace Orvanta {

/// @brief What identifies the server a connection reached: its certificate (FTP over TLS) or
/// its host key (SFTP). A plain FTP connection has none.
using ServerIdentity = std::variant<CertificateInfo, HostKeyInfo>;

} // namespace Orvanta
