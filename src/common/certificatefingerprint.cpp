/*
 * Creates certificate fingerprints from DER bytes or from typed text, and writes them back as
 * text. Both ways in end with a 32-byte digest, so fingerprints from either source can be compared
 * and hashed alike.
 */
#include "common/certificatefingerprint.h"

#include <utility>

#include <QCryptographicHash>
#include <QHashFunctions>

namespace Orvanta {

namespace {

constexpr qsizetype digestSize = 32;

} // namespace

// Does not check the length; the two factory functions see to it.
CertificateFingerprint::CertificateFingerprint(QByteArray digest)
    : m_digest(std::move(digest))
{ }

CertificateFingerprint CertificateFingerprint::ofCertificate(QByteArrayView der)
{
    return CertificateFingerprint(QCryptographicHash::hash(der, QCryptographicHash::Sha256));
}

std::optional<CertificateFingerprint> CertificateFingerprint::fromText(QStringView text)
{
    QByteArray hex;
    for (QChar c : text) {
        if (c == u':')
            continue;
        // Checked here because QByteArray::fromHex() skips invalid characters instead of reporting
        // them.
        const bool isHex
            = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!isHex)
            return std::nullopt;
        hex.append(char(c.unicode()));
    }
    if (hex.size() != digestSize * 2)
        return std::nullopt;
    return CertificateFingerprint(QByteArray::fromHex(hex));
}

QString CertificateFingerprint::text() const
{
    return QString::fromLatin1(m_digest.toHex(':').toUpper());
}

size_t qHash(const CertificateFingerprint &fingerprint, size_t seed) noexcept
{
    // Hashes the same bytes that operator== compares, so equal fingerprints get equal hashes.
    return qHash(fingerprint.digest(), seed);
}

} // namespace Orvanta
