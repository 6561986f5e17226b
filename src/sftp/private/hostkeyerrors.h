#pragma once

#include "remote/ftperror.h"
#include "remote/hostkeyinfo.h"
#include "sftp/private/knownhosts.h"

namespace Orvanta::Private {

/// A key as the face shows it: for @p host and @p port, held by @p file (empty: by none).
HostKeyInfo hostKeyInfo(
    const QString &host, qint64 port, const HostKeyIdentity &key, const QString &file);
/// The refusal of a key no known-hosts file holds, carrying what a user needs to trust it.
FTPError unknownHostKeyError(const QString &host, qint64 port, const HostKeyVerdict &verdict);
/// The refusal of a key that differs from the one a file holds for the host.
FTPError changedHostKeyError(const QString &host, qint64 port, const HostKeyVerdict &verdict);

} // namespace Orvanta::Private
