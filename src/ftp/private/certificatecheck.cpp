/*
 * Reads the certificate a TLS peer presented and decides whether the connection may go on. Both
 * entry points take their own reference to the certificate and reduce its DER bytes to a
 * fingerprint. The check then weighs that fingerprint against a pinned one, or falls back on the
 * verify result OpenSSL stored when nothing is pinned. Acceptance and refusal carry the same
 * details, returned in one case and thrown in the other.
 */
#include "ftp/private/certificatecheck.h"

#include <ctime>
#include <memory>

#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "remote/ftperror.h"

namespace Orvanta::Private {

namespace {

struct CertificateFree
{
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
using CertificatePointer = std::unique_ptr<X509, CertificateFree>;

CertificatePointer peerCertificate(SSL *ssl)
{
    // get1 adds a reference, so the smart pointer must release it; a get0 pointer here would be
    // freed twice.
    CertificatePointer certificate(SSL_get1_peer_certificate(ssl));
    if (!certificate)
        throw FTPError::tlsFailed(QStringLiteral("the server presented no certificate"));
    return certificate;
}

CertificateFingerprint fingerprintOf(X509 *certificate)
{
    unsigned char *der = nullptr;
    // With der null, i2d_X509 allocates the buffer itself and points der at it.
    const int length = i2d_X509(certificate, &der);
    if (length <= 0)
        throw FTPError::tlsFailed(QStringLiteral("the server's certificate cannot be read"));
    CertificateFingerprint fingerprint = CertificateFingerprint::ofCertificate(
        QByteArrayView(reinterpret_cast<const char *>(der), length));
    // The view above points into this buffer, so it is freed only once the fingerprint exists.
    OPENSSL_free(der);
    return fingerprint;
}

QString nameText(const X509_NAME *name)
{
    BIO *out = BIO_new(BIO_s_mem());
    if (!out)
        return {};
    // Shown to a person: UTF-8 as it is and no backslashes before , + < > ; only control
    // characters are escaped.
    X509_NAME_print_ex(out, name, 0,
        (XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB & ~ASN1_STRFLGS_ESC_2253 & ~XN_FLAG_SEP_MASK)
            | XN_FLAG_SEP_CPLUS_SPC);
    char *bytes = nullptr;
    const long length = BIO_get_mem_data(out, &bytes);
    // The bytes still belong to the BIO, so they are copied into the string before it is freed.
    QString text = QString::fromUtf8(bytes, qsizetype(length));
    BIO_free(out);
    return text;
}

QDateTime timeOf(const ASN1_TIME *time)
{
    std::tm parts {};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return {};
    // tm counts years from 1900 and months from 0: 125 and 0 become January 2025.
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
        QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

QString reasonFor(long result, const QString &host)
{
    switch (result) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QStringLiteral("the certificate is self-signed");
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QStringLiteral("the certificate was issued by an unknown authority");
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("the certificate has expired");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("the certificate is not valid yet");
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QStringLiteral("the certificate is not for ") + host;
    default:
        return QStringLiteral("the certificate cannot be verified: ")
            + QString::fromUtf8(X509_verify_cert_error_string(result));
    }
}

} // namespace

CertificateFingerprint peerFingerprint(SSL *ssl)
{
    return fingerprintOf(peerCertificate(ssl).get());
}

CertificateInfo checkPeerCertificate(
    SSL *ssl, const QString &host, const std::optional<CertificateFingerprint> &pinned)
{
    const CertificatePointer certificate = peerCertificate(ssl);
    X509 *x = certificate.get();
    const CertificateFingerprint fingerprint = fingerprintOf(x);
    // OpenSSL also reports X509_V_OK when no certificate came; peerCertificate has already thrown
    // in that case.
    const long result = SSL_get_verify_result(ssl);
    CertificateInfo info {nameText(X509_get_subject_name(x)), nameText(X509_get_issuer_name(x)),
        timeOf(X509_get0_notBefore(x)), timeOf(X509_get0_notAfter(x)), {}, fingerprint, false};
    // The pin is compared first, so a pinned certificate passes whatever the verify result says,
    // expired or self-signed included.
    if (pinned && fingerprint == *pinned) {
        info.reason = QStringLiteral("trusted by you for this site");
        return info;
    }
    // A pin that does not match never falls back on the authorities, even with a good verify
    // result.
    if (!pinned && result == X509_V_OK) {
        info.reason = QStringLiteral("verified by a trusted authority");
        return info;
    }
    info.reason = pinned ? QStringLiteral("the certificate has changed since it was trusted")
                         : reasonFor(result, host);
    info.changedSincePinned = pinned.has_value();
    throw FTPError::untrustedCertificate(info);
}

} // namespace Orvanta::Private
