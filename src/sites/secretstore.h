#pragma once

#include <optional>

#include <QString>
#include <QUuid>

namespace Orvanta {

/// @brief Where site passwords live, one per site id. A password that cannot be read is
/// simply not there; one that cannot be kept is reported, so that it is never lost unsaid.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    /// The stored password for @p siteId, or nothing when there is none or it cannot be read.
    virtual std::optional<QString> password(const QUuid &siteId) = 0;
    /// Replaces the password for @p siteId; an empty @p password removes it. False when the
    /// password could not be kept (no secret service answers).
    virtual bool setPassword(const QString &password, const QUuid &siteId) = 0;
    /// Whether a secret service answers, so that passwords can be kept.
    virtual bool isAvailable() = 0;
    virtual void deletePassword(const QUuid &siteId) = 0;
};

} // namespace Orvanta
