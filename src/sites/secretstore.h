#pragma once

#include <optional>

#include <QString>
#include <QUuid>

namespace Orvanta {

/// @brief Where site passwords live, one per site id. No operation reports a failure:
/// a password that cannot be read is simply not there.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    /// The stored password for @p siteId, or nothing when there is none or it cannot be read.
    virtual std::optional<QString> password(const QUuid &siteId) = 0;
    /// Replaces the password for @p siteId; an empty @p password removes it.
    virtual void setPassword(const QString &password, const QUuid &siteId) = 0;
    virtual void deletePassword(const QUuid &siteId) = 0;
};

} // namespace Orvanta
