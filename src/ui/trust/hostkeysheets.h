#pragma once

#include "remote/hostkeyinfo.h"
#include "ui/trust/trustsheet.h"

namespace Orvanta {

/// @brief The sheet shown when no known-hosts file holds an SFTP server's host key: the
/// server, the key type and the fingerprint as OpenSSH prints it, and the choice to trust
/// exactly this key, which Orvanta then keeps in its own known-hosts file (never in
/// ~/.ssh). Cancel is the default.
class TrustHostKeySheet final : public TrustSheet
{
    Q_OBJECT

public:
    TrustHostKeySheet(const QString &siteName, const HostKeyInfo &offered,
        const QString &ownKnownHostsFile, QWidget *parent);
};

/// @brief The warning shown when a server's host key differs from the one a known-hosts
/// file holds: both fingerprints, that it may be an attack, and which file to correct if the
/// change is known to be harmless. It offers nothing to trust: Cancel is its only button.
class ChangedHostKeySheet final : public TrustSheet
{
    Q_OBJECT

public:
    ChangedHostKeySheet(const QString &siteName, const HostKeyInfo &offered,
        const HostKeyInfo &known, QWidget *parent);
};

} // namespace Orvanta
