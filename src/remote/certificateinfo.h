#pragma once

#include <QDateTime>
#include <QString>

#include "common/certificatefingerprint.h"

namespace Orvanta {

/// @brief A server's certificate as a user sees it: to decide whether to trust one that
/// did not pass the checks, or to look at the one a connection is encrypted with.
struct CertificateInfo
{
    /// The distinguished names, one "key=value" per part, joined by ", ".
    QString subject;
    QString issuer;
    QDateTime notBefore;
    QDateTime notAfter;
    /// The outcome of the checks in a few words: why the certificate was refused, or how it
    /// was trusted.
    QString reason;
    CertificateFingerprint fingerprint;
    /// True when the site had trusted another certificate, so this one has changed.
    bool changedSincePinned = false;

    friend bool operator==(const CertificateInfo &, const CertificateInfo &) = default;
};

} // namespace Orvanta
