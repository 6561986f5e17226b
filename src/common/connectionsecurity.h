#pragma once

namespace Orvanta {

/// @brief How a connection is protected: TLS asked for with AUTH TLS before the login
/// (explicit), TLS from the first byte (implicit), or none at all.
enum class ConnectionSecurity { requireTLS, implicitTLS, plain };

} // namespace Orvanta
