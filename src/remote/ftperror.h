#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QException>
#include <QString>

#include "remote/certificateinfo.h"
#include "remote/hostkeyinfo.h"

namespace Orvanta {

/// @brief The one error type of every engine, whatever the protocol. It derives from
/// QException so that it crosses a QFuture unchanged; errorDescription() is the text shown
/// to the user.
class FTPError : public QException
{
public:
    enum class Case {
        connectionFailed,
        authenticationFailed,
        transferFailed,
        serverError,
        invalidResponse,
        localFileError,
        notConnected,
        invalidArgument,
        tlsFailed,
        /// The transfer was stopped by its caller.
        cancelled,
        /// The server had closed the connection before the operation sent anything.
        connectionClosed,
        /// No known-hosts file holds the server's host key (nor one of another type for
        /// the host); nothing was authenticated.
        unknownHostKey,
        /// A known-hosts file holds another key for the host: it may be an attack. Nothing
        /// was authenticated.
        changedHostKey,
        /// The server refused to change a file's permissions (SITE CHMOD).
        permissionsRefused,
        /// The server does not offer what the operation needs (a command FEAT does not
        /// list); nothing was sent for it.
        notOffered,
    };

    static FTPError connectionFailed(const QString &message);
    static FTPError authenticationFailed(const QString &reply);
    static FTPError transferFailed(const QString &message);
    static FTPError serverError(const QString &reply);
    static FTPError invalidResponse(const QString &message);
    static FTPError localFileError(const QString &message);
    static FTPError notConnected();
    static FTPError invalidArgument(const QString &message);
    static FTPError tlsFailed(const QString &message);
    /// tlsFailed for a certificate that did not pass the checks; the message is the
    /// reason followed by the certificate's SHA-256 fingerprint.
    static FTPError untrustedCertificate(const CertificateInfo &certificate);
    static FTPError cancelled();
    static FTPError connectionClosed();
    /// The message is the key's type and fingerprint.
    static FTPError unknownHostKey(const HostKeyInfo &offered);
    /// @p known is the key a known-hosts file holds for the host, with that file. The
    /// message names both fingerprints and the file.
    static FTPError changedHostKey(const HostKeyInfo &offered, const HostKeyInfo &known);
    static FTPError permissionsRefused();
    /// @p what names what is missing, in words, with the command ("setting a file's
    /// modification time (MFMT)").
    static FTPError notOffered(const QString &what);
    /// What a failed attempt to reopen a connection the server closed while idle ends in:
    /// a connection failure says so, any other failure (a refused login) stays as it is.
    static FTPError reconnectFailed(const FTPError &attempt);

    Case errorCase() const noexcept { return m_case; }
    /// The payload: a message or a whole reply text; empty for notConnected, cancelled,
    /// connectionClosed and permissionsRefused.
    const QString &message() const noexcept { return m_message; }
    /// The fixed prefix of the case followed directly by the payload.
    QString errorDescription() const;
    /// The certificate a user may choose to trust, for untrustedCertificate only.
    std::optional<CertificateInfo> certificate() const;
    /// The key the server offered, for unknownHostKey and changedHostKey.
    std::optional<HostKeyInfo> hostKey() const;
    /// The key known before, for changedHostKey only.
    std::optional<HostKeyInfo> knownHostKey() const;

    const char *what() const noexcept override;
    void raise() const override;
    FTPError *clone() const override;

private:
    FTPError(Case errorCase, const QString &message);

    Case m_case;
    QString m_message;
    QByteArray m_what;
    std::shared_ptr<const CertificateInfo> m_certificate;
    std::shared_ptr<const HostKeyInfo> m_hostKey;
    std::shared_ptr<const HostKeyInfo> m_knownHostKey;
};

/// @brief A local file could not be read during an upload. Not an FTPError: its text is
/// the system's own message for the failure.
class LocalReadError : public QException
{
public:
    explicit LocalReadError(const QString &systemMessage);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override;
    void raise() const override;
    LocalReadError *clone() const override;

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace Orvanta
