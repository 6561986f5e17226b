#pragma once

#include <QDateTime>
#include <QString>

#include "common/certificatefingerprint.h"

namespace Orvanta {

/// @brief What a user needs to decide whether to trust a server's certificate that did
/// not pass the checks.
struct CertificateInfo
{
    /// The distinguished names, one "key=value" per part, joined by ", ".
    QString subject;
    QString issuer;
    QDateTime notBefore;
    QDateTime notAfter;
    /// Why the certificate was not trusted, as a short sentence.
    QString reason;
    CertificateFingerprint fingerprint;
    /// True when the site had trusted another certificate, so this one has changed.
    bool changedSincePinned = false;

    friend bool operator==(const CertificateInfo &, const CertificateInfo &) = default;
};

} // namespace Orvanta
