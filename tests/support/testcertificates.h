#pragma once

#include <QString>
#include <QTemporaryDir>

#include "common/certificatefingerprint.h"

namespace Orvanta::Testing {

/// @brief Certificates made when the tests start, as PEM files: a test authority and, for
/// 127.0.0.1 and localhost, one it signs, one signed for another name, one that has
/// expired, and self-signed ones. Made once per test program.
class TestCertificates final
{
public:
    struct Identity
    {
        QString certificateFile;
        QString keyFile;
    };

    static const TestCertificates &instance();

    QString authorityFile() const { return m_dir.filePath(QStringLiteral("authority.pem")); }
    Identity trusted() const { return identity("trusted"); }
    Identity wrongName() const { return identity("wrong-name"); }
    Identity expired() const { return identity("expired"); }
    Identity selfSigned() const { return identity("self-signed"); }
    /// Self-signed, its common name written as markup: "<b>bold</b> & <img src=x>".
    Identity markup() const { return identity("markup"); }

    static CertificateFingerprint fingerprint(const Identity &identity);

private:
    TestCertificates();
    Identity identity(const char *name) const;

    QTemporaryDir m_dir;
};

} // namespace Orvanta::Testing
