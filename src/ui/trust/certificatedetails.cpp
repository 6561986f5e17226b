/*
 * Turns a certificate into labelled rows and shows rows either as a two-column form or as plain
 * text. certificateDetailRows() is the common source: the widget puts a verification row in front
 * of its result, while certificateDetailText() joins the rows without that one. layOutDetailRows()
 * builds the form on a widget and shownDetailRows() reads the texts back from its labels, so the
 * second needs the first to have run on the same widget.
 */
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
    // An invalid date would format to an empty string, so it is shown as "unknown" instead.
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
    QList<CertificateDetailRow> rows = certificateDetailRows(certificate);
    // The reason is added here and not in certificateDetailRows(), which keeps it out of the plain
    // text.
    rows.prepend({QStringLiteral("reason"), tr("Verification:"), certificate.reason});
    layOutDetailRows(rows, this);
}

QList<std::pair<QString, QString>> CertificateDetails::shownRows() const
{
    return shownDetailRows(this);
}

void layOutDetailRows(const QList<CertificateDetailRow> &rows, QWidget *owner)
{
    // Constructing the layout with the owner installs it there, and a widget takes only one
    // layout, so call this once per widget.
    auto *form = new QFormLayout(owner);
    form->setContentsMargins(0, 0, 0, 0);
    for (const CertificateDetailRow &row : rows) {
        auto *field = new QLabel(row.value, owner);
        field->setObjectName(row.key);
        // The server's own words, never markup.
        field->setTextFormat(Qt::PlainText);
        field->setWordWrap(true);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Leaving off the first letter matches both "fingerprint" and "knownFingerprint", which
        // differ in its case.
        if (row.key.endsWith(u"ingerprint"))
            field->setFont(TextStyle::monospaced(owner->font()));
        auto *name = new QLabel(row.label, owner);
        name->setTextFormat(Qt::PlainText);
        name->setBuddy(field);
        form->addRow(name, field);
    }
}

QList<std::pair<QString, QString>> shownDetailRows(const QWidget *owner)
{
    // The cast checks nothing: the owner must already carry the form from layOutDetailRows().
    auto *form = static_cast<QFormLayout *>(owner->layout());
    QList<std::pair<QString, QString>> rows;
    for (int row = 0; row < form->rowCount(); ++row) {
        const auto *label
            = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        const auto *field
            = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        // A cell whose widget is not a QLabel gives an empty text, so the list keeps one entry per
        // form row.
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
