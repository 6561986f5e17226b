/*
 * Generates P-256 keys and X.509 certificates with OpenSSL and keeps them as PEM files in a
 * temporary folder. The first call to instance() runs the constructor, which makes an authority
 * first and then signs each table row with either the authority's key or the row's own. Files are
 * found again purely by name: the constructor writes to the paths identity() builds, and the
 * accessors rebuild the same paths later. The folder belongs to the static object, so the paths
 * stay good until static objects are destroyed. fingerprint() works from the file on disk, not
 * from anything kept in memory.
 */
#include "support/testcertificates.h"

#include <cstdio>
#include <memory>

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace Orvanta::Testing {

namespace {

constexpr long day = 24 * 60 * 60;

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CertificateFree
{
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

struct Request
{
    const char *commonName;
    const char *subjectAltNames;
    bool isAuthority = false;
    // Both limits are seconds relative to the moment of making, negative for the past. The default
    // start lies a day back, so the certificate is already valid when it is written.
    long validFrom = -day;
    long validUntil = 30 * day;
};

void addExtension(X509 *certificate, X509V3_CTX &context, int nid, const char *value)
{
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension) {
        // Adds a copy at the end (-1), so the extension made here still has to be freed.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
}

// Signed by the issuer when one is given, otherwise by its own key.
Certificate makeCertificate(
    const Request &request, EVP_PKEY *key, X509 *issuer = nullptr, EVP_PKEY *issuerKey = nullptr)
{
    // Gives each certificate of a run its own serial number. Only the constructor calls this
    // function, and it runs once, so the counter needs no lock.
    static long serial = 1;
    Certificate certificate(X509_new());
    X509 *x = certificate.get();
    // The field counts from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), request.validFrom);
    X509_gmtime_adj(X509_getm_notAfter(x), request.validUntil);
    X509_set_pubkey(x, key);
    X509_NAME *name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
        reinterpret_cast<const unsigned char *>("Orvanta Test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
        reinterpret_cast<const unsigned char *>(request.commonName), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);

    X509V3_CTX context;
    // Extension values are worked out from these two certificates: "hash" reads the subject's
    // public key and "keyid" the issuer's key identifier. The public key must therefore be set
    // before this point, and an issuer must already carry its own identifier.
    X509V3_set_ctx(&context, issuer ? issuer : x, x, nullptr, nullptr, 0);
    addExtension(x, context, NID_basic_constraints,
        request.isAuthority ? "critical,CA:TRUE" : "critical,CA:FALSE");
    addExtension(x, context, NID_key_usage,
        request.isAuthority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
    addExtension(x, context, NID_subject_key_identifier, "hash");
    if (issuer)
        addExtension(x, context, NID_authority_key_identifier, "keyid:always");
    if (request.subjectAltNames)
        addExtension(x, context, NID_subject_alt_name, request.subjectAltNames);
    // Comes last because the signature covers everything set above; a change made afterwards would
    // invalidate it.
    X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256());
    return certificate;
}

void writeCertificate(X509 *certificate, const QString &path)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!file)
        return;
    PEM_write_X509(file, certificate);
    std::fclose(file);
}

void writeKey(EVP_PKEY *key, const QString &path)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!file)
        return;
    // Without a cipher or passphrase the key is stored unencrypted, so it can be loaded without a
    // prompt.
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
}

} // namespace

const TestCertificates &TestCertificates::instance()
{
    // Initialised on the first call, and by one thread only even if several arrive together.
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates()
{
    const Key authorityKey(EVP_EC_gen("P-256"));
    const Certificate authority = makeCertificate(
        {"Orvanta Test Authority", nullptr, true, -day, 365 * day}, authorityKey.get());
    writeCertificate(authority.get(), authorityFile());

    const char *loopback = "DNS:localhost,IP:127.0.0.1,IP:::1";
    const struct
    {
        const char *name;
        Request request;
        // True signs the row with its own key, so the authority does not vouch for it.
        bool selfSigned;
    } made[] = {
        {"trusted", {"localhost", loopback}, false},
        {"wrong-name", {"other.invalid", "DNS:other.invalid"}, false},
        {"expired", {"localhost", loopback, false, -30 * day, -day}, false},
        {"self-signed", {"localhost", loopback}, true},
        {"markup", {"<b>bold</b> & <img src=x>", loopback}, true},
    };
    for (const auto &m : made) {
        const Key key(EVP_EC_gen("P-256"));
        const Certificate certificate = m.selfSigned
            ? makeCertificate(m.request, key.get())
            : makeCertificate(m.request, key.get(), authority.get(), authorityKey.get());
        const Identity files = identity(m.name);
        writeCertificate(certificate.get(), files.certificateFile);
        writeKey(key.get(), files.keyFile);
    }
}

TestCertificates::Identity TestCertificates::identity(const char *name) const
{
    // For "trusted" this gives trusted.pem and trusted.key in the temporary folder.
    const QString base = m_dir.filePath(QLatin1String(name));
    return {base + QStringLiteral(".pem"), base + QStringLiteral(".key")};
}

CertificateFingerprint TestCertificates::fingerprint(const Identity &identity)
{
    // Stays empty when the file cannot be opened or parsed, and is passed on like that.
    QByteArray der;
    if (FILE *file = std::fopen(QFile::encodeName(identity.certificateFile).constData(), "r")) {
        if (X509 *certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) {
            // Starting from null makes i2d_X509 allocate the buffer itself. QByteArray copies the
            // bytes, so the buffer can be freed right after.
            unsigned char *bytes = nullptr;
            const int length = i2d_X509(certificate, &bytes);
            if (length > 0)
                der = QByteArray(reinterpret_cast<const char *>(bytes), length);
            OPENSSL_free(bytes);
            X509_free(certificate);
        }
        std::fclose(file);
    }
    return CertificateFingerprint::ofCertificate(der);
}

} // namespace Orvanta::Testing
