#include "ui/trust/trustcertificatesheet.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/trust/certificatedetails.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

// The width the sheet's sentences wrap at.
constexpr int textWidth = 500;

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

TrustCertificateSheet::TrustCertificateSheet(
    const QString &siteName, const CertificateInfo &certificate, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TrustCertificateSheet"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(
        certificate.changedSincePinned ? tr("Certificate Changed") : tr("Certificate Not Trusted"));
    auto *layout = new QVBoxLayout(this);
    // Wrapped texts take the height their lines need at the sheet's width, no more.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(10);
    QLabel *heading = plainLabel(certificate.changedSincePinned
            ? tr("The certificate of \u201c%1\u201d has changed.").arg(siteName)
            : tr("The certificate of \u201c%1\u201d could not be verified.").arg(siteName),
        this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setMinimumWidth(textWidth);
    heading->setFont(TextStyle::headline(font()));
    layout->addWidget(heading);

    if (certificate.changedSincePinned) {
        QLabel *warning = plainLabel(
            tr("This server no longer presents the certificate you trusted for this site. "
               "Someone may be intercepting the connection, or the server may have a new "
               "certificate. Trust the new one only if you know why it changed."),
            this);
        warning->setObjectName(QStringLiteral("changedWarning"));
        layout->addWidget(warning);
    }

    auto *form = new QFormLayout;
    QLabel *reason = plainLabel(certificate.reason, this);
    reason->setObjectName(QStringLiteral("reason"));
    form->addRow(tr("Reason:"), reason);
    for (const CertificateDetailRow &row : certificateDetailRows(certificate)) {
        QLabel *field = plainLabel(row.value, this);
        field->setObjectName(row.key);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (row.key == u"fingerprint")
            field->setFont(TextStyle::monospaced(font()));
        form->addRow(row.label, field);
    }
    layout->addLayout(form);

    QLabel *explanation = plainLabel(
        tr("Trusting it saves its fingerprint with the site. Orvanta then connects to this "
           "site only while it presents exactly this certificate."),
        this);
    TextStyle::setSecondary(explanation);
    layout->addWidget(explanation);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_trust = new QPushButton(tr("Trust This Certificate"), this);
    m_trust->setObjectName(QStringLiteral("trust"));
    m_trust->setAutoDefault(false);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setDefault(true);
    buttons->addWidget(m_trust);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_trust, &QPushButton::clicked, this, [this] {
        Q_EMIT trustRequested();
        accept();
    });
}

} // namespace Orvanta
