#pragma once

#include <QList>
#include <QString>

#include "remote/certificateinfo.h"

namespace Orvanta {

/// @brief One labelled line of a certificate's details; the key names it for the views
/// ("subject", "issuer", "notBefore", "notAfter", "fingerprint").
struct CertificateDetailRow
{
    QString key;
    QString label;
    QString value;
};

/// The lines a user checks a certificate by: subject, issuer, validity dates (in the
/// user's locale) and the SHA-256 fingerprint.
QList<CertificateDetailRow> certificateDetailRows(const CertificateInfo &certificate);

/// The same rows as plain text, one "label value" per line.
QString certificateDetailText(const CertificateInfo &certificate);

} // namespace Orvanta
