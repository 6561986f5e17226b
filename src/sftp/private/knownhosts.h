#pragma once

#include <optional>

#include <QList>
#include <QString>

struct ssh_key_struct;

namespace Orvanta::Private {

/// @brief A server's public key as a user compares it: the key type ("ssh-ed25519") and
/// the SHA-256 fingerprint as OpenSSH prints it ("SHA256:" and unpadded base64).
struct HostKeyIdentity
{
    QString type;
    QString fingerprint;

    static HostKeyIdentity of(ssh_key_struct *key);
    friend bool operator==(const HostKeyIdentity &, const HostKeyIdentity &) = default;
};

/// @brief What the known-hosts files say about one server's key.
struct HostKeyVerdict
{
    enum class Kind {
        /// A file holds this very key for the host.
        known,
        /// No file holds a key for the host, or only keys of other types.
        unknown,
        /// A file holds another key of the same type for the host.
        changed,
    };
    Kind kind = Kind::unknown;
    HostKeyIdentity presented;
    /// For changed: the key the file holds.
    std::optional<HostKeyIdentity> known;
    /// The file that holds the presented key (known) or the other one (changed).
    QString knownFile;
};

/// The name a host's keys are filed under: the host itself on port 22, "[host]:port" on any
/// other.
QString knownHostsName(const QString &host, qint64 port);

/// Looks for the host's key in each file in turn (OpenSSH's format: plain and hashed names,
/// patterns, "[host]:port"); a missing or unreadable file holds nothing. A file holding the
/// very key makes it known whatever another file says.
HostKeyVerdict checkHostKey(
    ssh_key_struct *key, const QString &host, qint64 port, const QList<QString> &files);

/// Appends the host's key to @p file in OpenSSH's format, making the file (mode 0600) and
/// its folder when missing. Throws FTPError::localFileError.
void addKnownHost(ssh_key_struct *key, const QString &host, qint64 port, const QString &file);

} // namespace Orvanta::Private
