#pragma once

#include "sites/secretstore.h"

namespace Orvanta {

/// @brief Site passwords in the desktop's Secret Service: one item per site under the
/// service "Orvanta", keyed by the site id in upper case. Each call blocks until the
/// service answers (user input waits meanwhile); without a service nothing is stored and
/// nothing is found. Never falls back to storing passwords in plain text.
class KeychainStore final : public SecretStore
{
public:
    std::optional<QString> password(const QUuid &siteId) override;
    bool setPassword(const QString &password, const QUuid &siteId) override;
    bool isAvailable() override;
    void deletePassword(const QUuid &siteId) override;
};

} // namespace Orvanta
