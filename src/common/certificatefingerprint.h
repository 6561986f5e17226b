#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Orvanta {

/// @brief The SHA-256 digest of a certificate in its DER form: what a user checks and
/// trusts. Not a secret.
class CertificateFingerprint final
{
public:
    /// The digest of the DER bytes of a certificate.
    static CertificateFingerprint ofCertificate(QByteArrayView der);
    /// 64 hex digits; colons and case are ignored. Anything else gives nothing.
    static std::optional<CertificateFingerprint> fromText(QStringView text);

    /// 32 upper-case hex pairs joined by colons.
    QString text() const;
    const QByteArray &digest() const noexcept { return m_digest; }

    friend bool operator==(const CertificateFingerprint &, const CertificateFingerprint &)
        = default;

private:
    explicit CertificateFingerprint(QByteArray digest);

    QByteArray m_digest;
};

size_t qHash(const CertificateFingerprint &fingerprint, size_t seed = 0) noexcept;

} // namespace Orvanta
