#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "common/certificatefingerprint.h"
#include "common/connectionsecurity.h"
#include "common/remoteprotocol.h"
#include "remote/exchangeline.h"

namespace Orvanta {

class CredentialPrompter;

/// @brief Everything a client needs to reach one server and log in. The fields under each
/// protocol's heading mean nothing to the other protocol's engine.
struct ConnectionConfiguration
{
    RemoteProtocol protocol = RemoteProtocol::ftp;
    QString host;
    qint64 port = 21;
    /// Over SFTP, empty means the user ~/.ssh/config names for the host, or else the local
    /// user.
    QString username;
    /// Empty: none known; over SFTP the engine may then ask the credentialPrompter.
    QString password;
    /// Asked on an I/O thread for what authentication needs and the configuration lacks;
    /// null: nothing is asked, and authentication fails without it.
    std::shared_ptr<CredentialPrompter> credentialPrompter;
    /// Told of every line sent to the server and received from it, on the I/O thread, by
    /// every connection made with this configuration; secrets (the password, an account)
    /// arrive replaced. Null: nothing is told.
    ExchangeCallback onExchange;

    // FTP
    ConnectionSecurity security = ConnectionSecurity::plain;
    /// A PEM file of authorities (or a certificate) to trust besides the system's.
    QString extraAuthoritiesFile;
    /// The one certificate to accept, instead of the authorities and the host name.
    std::optional<CertificateFingerprint> pinnedCertificate;

    // SFTP
    /// The private key to offer after the agent's keys; empty: the default keys
    /// (~/.ssh/id_ed25519, id_ecdsa, id_rsa) or those ~/.ssh/config names for the host.
    QString identityFile;
    /// The passphrase of that key (or of a default key), tried before the prompter is
    /// asked; empty: none known.
    QString keyPassphrase;
    /// The OpenSSH known-hosts files that may vouch for the host key, read only, in this
    /// order; nothing: ~/.ssh/known_hosts and /etc/ssh/ssh_known_hosts.
    std::optional<QStringList> knownHostsFiles;
    /// Orvanta's own known-hosts file, in OpenSSH's format: consulted after
    /// knownHostsFiles, and the only file the engine ever writes. Empty: none.
    QString ownKnownHostsFile;
    /// The fingerprint ("SHA256:" and unpadded base64) of a host key to accept though no
    /// known-hosts file holds it. A key that differs from one a file holds for the host is
    /// refused all the same (FTPError::changedHostKey).
    std::optional<QString> trustedHostKey;
    /// When trustedHostKey is the key the server offers, the engine adds that key for the
    /// host (and port) to ownKnownHostsFile once the key exchange has proved it, before it
    /// authenticates; a file it cannot write fails the connect with localFileError.
    bool rememberTrustedHostKey = false;
};

} // namespace Orvanta
