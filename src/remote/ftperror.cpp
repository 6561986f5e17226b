#include "remote/ftperror.h"

namespace Orvanta {

namespace {

QString prefix(FTPError::Case errorCase)
{
    switch (errorCase) {
    case FTPError::Case::connectionFailed:
        return QStringLiteral("Connection failed: ");
    case FTPError::Case::authenticationFailed:
        return QStringLiteral("Authentication failed: ");
    case FTPError::Case::transferFailed:
        return QStringLiteral("Transfer failed: ");
    case FTPError::Case::serverError:
        return QStringLiteral("Server error: ");
    case FTPError::Case::invalidResponse:
        return QStringLiteral("Invalid server response: ");
    case FTPError::Case::localFileError:
        return QStringLiteral("Local file error: ");
    case FTPError::Case::notConnected:
        return QStringLiteral("Not connected to the server.");
    case FTPError::Case::invalidArgument:
        return QStringLiteral("Invalid argument: ");
    case FTPError::Case::tlsFailed:
        return QStringLiteral("TLS failed: ");
    case FTPError::Case::cancelled:
        return QStringLiteral("Cancelled");
    case FTPError::Case::connectionClosed:
        return QStringLiteral("Connection closed by the server.");
    case FTPError::Case::unknownHostKey:
        return QStringLiteral("Host key not trusted: ");
    case FTPError::Case::changedHostKey:
        return QStringLiteral("Host key changed: ");
    case FTPError::Case::permissionsRefused:
        return QStringLiteral("The server does not allow changing permissions.");
    case FTPError::Case::notOffered:
        return QStringLiteral("Not offered by the server: ");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace

FTPError::FTPError(Case errorCase, const QString &message)
    : m_case(errorCase)
    , m_message(message)
    , m_what(errorDescription().toUtf8())
{ }

FTPError FTPError::connectionFailed(const QString &message)
{
    return FTPError(Case::connectionFailed, message);
}

FTPError FTPError::authenticationFailed(const QString &reply)
{
    return FTPError(Case::authenticationFailed, reply);
}

FTPError FTPError::transferFailed(const QString &message)
{
    return FTPError(Case::transferFailed, message);
}

FTPError FTPError::serverError(const QString &reply)
{
    return FTPError(Case::serverError, reply);
}

FTPError FTPError::invalidResponse(const QString &message)
{
    return FTPError(Case::invalidResponse, message);
}

FTPError FTPError::localFileError(const QString &message)
{
    return FTPError(Case::localFileError, message);
}

FTPError FTPError::notConnected()
{
    return FTPError(Case::notConnected, QString());
}

FTPError FTPError::invalidArgument(const QString &message)
{
    return FTPError(Case::invalidArgument, message);
}

FTPError FTPError::tlsFailed(const QString &message)
{
    return FTPError(Case::tlsFailed, message);
}

FTPError FTPError::untrustedCertificate(const CertificateInfo &certificate)
{
    FTPError error(Case::tlsFailed,
        certificate.reason + QStringLiteral(". SHA-256 ") + certificate.fingerprint.text());
    error.m_certificate = std::make_shared<const CertificateInfo>(certificate);
    return error;
}

std::optional<CertificateInfo> FTPError::certificate() const
{
    if (!m_certificate)
        return std::nullopt;
    return *m_certificate;
}

FTPError FTPError::cancelled()
{
    return FTPError(Case::cancelled, QString());
}

FTPError FTPError::permissionsRefused()
{
    return FTPError(Case::permissionsRefused, QString());
}

FTPError FTPError::notOffered(const QString &what)
{
    return FTPError(Case::notOffered, what);
}

FTPError FTPError::reconnectFailed(const FTPError &attempt)
{
    if (attempt.errorCase() != Case::connectionFailed)
        return attempt;
    return connectionFailed(
        QStringLiteral("the server closed the idle connection, and connecting again failed: ")
        + attempt.message());
}

FTPError FTPError::connectionClosed()
{
    return FTPError(Case::connectionClosed, QString());
}

FTPError FTPError::unknownHostKey(const HostKeyInfo &offered)
{
    FTPError error(Case::unknownHostKey, offered.keyType + u' ' + offered.fingerprint);
    error.m_hostKey = std::make_shared<const HostKeyInfo>(offered);
    return error;
}

FTPError FTPError::changedHostKey(const HostKeyInfo &offered, const HostKeyInfo &known)
{
    FTPError error(Case::changedHostKey,
        QStringLiteral("the server offers %1 %2, but %3 holds %4 %5 for %6")
            .arg(offered.keyType, offered.fingerprint, known.knownHostsFile, known.keyType,
                known.fingerprint, known.host));
    error.m_hostKey = std::make_shared<const HostKeyInfo>(offered);
    error.m_knownHostKey = std::make_shared<const HostKeyInfo>(known);
    return error;
}

std::optional<HostKeyInfo> FTPError::hostKey() const
{
    if (!m_hostKey)
        return std::nullopt;
    return *m_hostKey;
}

std::optional<HostKeyInfo> FTPError::knownHostKey() const
{
    if (!m_knownHostKey)
        return std::nullopt;
    return *m_knownHostKey;
}

QString FTPError::errorDescription() const
{
    return prefix(m_case) + m_message;
}

const char *FTPError::what() const noexcept
{
    return m_what.constData();
}

void FTPError::raise() const
{
    throw *this;
}

FTPError *FTPError::clone() const
{
    return new FTPError(*this);
}

LocalReadError::LocalReadError(const QString &systemMessage)
    : m_message(systemMessage)
    , m_what(systemMessage.toUtf8())
{ }

const char *LocalReadError::what() const noexcept
{
    return m_what.constData();
}

void LocalReadError::raise() const
{
    throw *this;
}

LocalReadError *LocalReadError::clone() const
{
    return new LocalReadError(*this);
}

} // namespace Orvanta
