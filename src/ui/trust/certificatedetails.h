#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "remote/certificateinfo.h"

namespace Orvanta {

/// @brief One labelled line of a certificate's (or a host key's) details; the key names it
/// for the views ("subject", "issuer", "notBefore", "notAfter", "fingerprint").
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

/// Lays the rows out in a new form layout of @p owner: each label beside its value, the
/// values plain text the mouse can select, fingerprints in a fixed-width font.
void layOutDetailRows(const QList<CertificateDetailRow> &rows, QWidget *owner);
/// The label and the value of each row layOutDetailRows() laid out, top to bottom.
QList<std::pair<QString, QString>> shownDetailRows(const QWidget *owner);

/// @brief A certificate laid out for checking: how it was judged, then the detail rows, each
/// label beside its value, the values plain text the mouse can select, the fingerprint in a
/// fixed-width font. The trust sheet and the lock's certificate window both show this one.
class CertificateDetails final : public QWidget
{
    Q_OBJECT

public:
    CertificateDetails(const CertificateInfo &certificate, QWidget *parent);

    /// The label and the value of each row as shown, top to bottom.
    QList<std::pair<QString, QString>> shownRows() const;
};

} // namespace Orvanta
