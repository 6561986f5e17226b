#include "ui/trust/certificatedetails.h"

#include <QCoreApplication>
#include <QLocale>

namespace Orvanta {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CertificateDetails", text);
}

QString dateText(const QDateTime &moment)
{
    return moment.isValid() ? QLocale().toString(moment.toLocalTime(), QLocale::LongFormat)
                            : tr("unknown");
}

} // namespace

QList<CertificateDetailRow> certificateDetailRows(const CertificateInfo &certificate)
{
    return {
        {QStringLiteral("subject"), tr("Subject:"), certificate.subject},
        {QStringLiteral("issuer"), tr("Issuer:"), certificate.issuer},
        {QStringLiteral("notBefore"), tr("Valid from:"), dateText(certificate.notBefore)},
        {QStringLiteral("notAfter"), tr("Valid until:"), dateText(certificate.notAfter)},
        {QStringLiteral("fingerprint"), tr("SHA-256:"), certificate.fingerprint.text()},
    };
}

QString certificateDetailText(const CertificateInfo &certificate)
{
    QStringList lines;
    for (const CertificateDetailRow &row : certificateDetailRows(certificate))
        lines.append(row.label + u' ' + row.value);
    return lines.join(u'\n');
}

} // namespace Orvanta
