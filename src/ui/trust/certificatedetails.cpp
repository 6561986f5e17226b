#include "ui/trust/certificatedetails.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>

#include "ui/widgets/viewstyle.h"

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

CertificateDetails::CertificateDetails(const CertificateInfo &certificate, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CertificateDetails"));
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    const auto addRow
        = [this, form](const QString &key, const QString &label, const QString &value) {
              auto *field = new QLabel(value, this);
              field->setObjectName(key);
              // The server's own words, never markup.
              field->setTextFormat(Qt::PlainText);
              field->setWordWrap(true);
              field->setTextInteractionFlags(Qt::TextSelectableByMouse);
              if (key == u"fingerprint")
                  field->setFont(TextStyle::monospaced(font()));
              auto *name = new QLabel(label, this);
              name->setTextFormat(Qt::PlainText);
              name->setBuddy(field);
              form->addRow(name, field);
          };
    addRow(QStringLiteral("reason"), tr("Verification:"), certificate.reason);
    for (const CertificateDetailRow &row : certificateDetailRows(certificate))
        addRow(row.key, row.label, row.value);
}

QList<std::pair<QString, QString>> CertificateDetails::shownRows() const
{
    auto *form = static_cast<QFormLayout *>(layout());
    QList<std::pair<QString, QString>> rows;
    for (int row = 0; row < form->rowCount(); ++row) {
        const auto *label
            = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        const auto *field
            = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        rows.append({label ? label->text() : QString(), field ? field->text() : QString()});
    }
    return rows;
}

QString certificateDetailText(const CertificateInfo &certificate)
{
    QStringList lines;
    for (const CertificateDetailRow &row : certificateDetailRows(certificate))
        lines.append(row.label + u' ' + row.value);
    return lines.join(u'\n');
}

} // namespace Orvanta
