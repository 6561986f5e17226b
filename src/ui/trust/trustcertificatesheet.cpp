#include "ui/trust/trustcertificatesheet.h"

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
    const QString &siteName, const CertificateInfo &certificate, Keeping keeping, QWidget *parent)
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

    layout->addWidget(new CertificateDetails(certificate, this));

    // A server that is not a saved site has nowhere to keep the fingerprint but memory.
    QLabel *explanation = plainLabel(keeping == Keeping::withSite
            ? tr("Trusting it saves its fingerprint with the site. Orvanta then connects to "
                 "this site only while it presents exactly this certificate.")
            : tr("This server is not a saved site: the trust holds for this connection only "
                 "and is forgotten when Orvanta quits or connects elsewhere. To keep it, "
                 "choose File › Save as Site… once connected."),
        this);
    explanation->setObjectName(QStringLiteral("explanation"));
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
