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
    for (ConnectionSecurity security : {ConnectionSecurity::requireTLS,
             ConnectionSecurity::implicitTLS, ConnectionSecurity::plain}) {
        if (rawValue == Orvanta::rawValue(security))
            return security;
    }
    return std::nullopt;
}

} // namespace Orvanta
