#pragma once

#include <optional>

#include <QString>
#include <QStringView>

#include "common/connectionsecurity.h"

namespace Orvanta {

/// The stored form of a site's security: "require-tls", "implicit-tls" or "plain".
QString rawValue(ConnectionSecurity security);

/// The setting whose raw value is exactly @p rawValue, otherwise nothing.
std::optional<ConnectionSecurity> connectionSecurityFromRawValue(QStringView rawValue);

} // namespace Orvanta
