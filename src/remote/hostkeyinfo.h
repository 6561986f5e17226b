#pragma once

#include <QString>

namespace Orvanta {

/// @brief A server's SSH host key as a user sees it: to decide whether to trust one that no
/// known-hosts file holds, to compare a changed one with the key known before, or to look
/// at the one a connection is secured with.
struct HostKeyInfo
{
    /// The host and port the key was offered for, or is known for.
    QString host;
    qint64 port = 22;
    /// The key's algorithm as OpenSSH names it: "ssh-ed25519", "ecdsa-sha2-nistp256",
    /// "rsa-sha2-512"...
    QString keyType;
    /// "SHA256:" followed by the unpadded base64 of the key's SHA-256 digest, as ssh-keygen
    /// -l prints it. Not a secret.
    QString fingerprint;
    /// The known-hosts file that holds this key; empty for a key no file holds (an offered
    /// key that is unknown or changed, or one trusted by its fingerprint for one connection).
    QString knownHostsFile;

    friend bool operator==(const HostKeyInfo &, const HostKeyInfo &) = default;
};

} // namespace Orvanta
