/*
 * Chooses the words for a sheet that asks whether to trust a server's certificate, and hands them
 * to TrustSheet together with the certificate's details. Two independent inputs pick the texts:
 * changedSincePinned sets the title, heading and warning, and the keeping value sets what the
 * explanation promises. Nothing is saved here; the decision leaves through the base class's
 * trustRequested() signal.
 */
#include "ui/trust/trustcertificatesheet.h"

#include "ui/trust/certificatedetails.h"

namespace Orvanta {

namespace {

TrustSheet::Texts certificateTexts(const QString &siteName, const CertificateInfo &certificate,
    TrustCertificateSheet::Keeping keeping)
{
    TrustSheet::Texts texts;
    texts.title = certificate.changedSincePinned
        ? TrustCertificateSheet::tr("Certificate Changed")
        : TrustCertificateSheet::tr("Certificate Not Trusted");
    texts.heading = certificate.changedSincePinned
        ? TrustCertificateSheet::tr("The certificate of \u201c%1\u201d has changed.").arg(siteName)
        : TrustCertificateSheet::tr("The certificate of \u201c%1\u201d could not be verified.")
              .arg(siteName);
    // Without a change the warning stays empty, and TrustSheet then adds no label for it.
    if (certificate.changedSincePinned)
        texts.warning = TrustCertificateSheet::tr(
            "This server no longer presents the certificate you trusted for this site. "
            "Someone may be intercepting the connection, or the server may have a new "
            "certificate. Trust the new one only if you know why it changed.");
    // A server that is not a saved site has nowhere to keep the fingerprint but memory.
    texts.explanation = keeping == TrustCertificateSheet::Keeping::withSite
        ? TrustCertificateSheet::tr(
            "Trusting it saves its fingerprint with the site. Orvanta then connects to "
            "this site only while it presents exactly this certificate.")
        : TrustCertificateSheet::tr(
            "This server is not a saved site: the trust holds for this connection only "
            "and is forgotten when Orvanta quits or connects elsewhere. To keep it, "
            "choose File \u203a Save as Site\u2026 once connected.");
    // Set for a changed certificate too, so unlike ChangedHostKeySheet this sheet still offers the
    // trust button then.
    texts.trust = TrustCertificateSheet::tr("Trust This Certificate");
    return texts;
}

} // namespace

// The details get their parent from TrustSheet, as the sheet itself does not exist yet when they
// are created.
TrustCertificateSheet::TrustCertificateSheet(
    const QString &siteName, const CertificateInfo &certificate, Keeping keeping, QWidget *parent)
    : TrustSheet(certificateTexts(siteName, certificate, keeping),
        new CertificateDetails(certificate, nullptr), parent)
{
    setObjectName(QStringLiteral("TrustCertificateSheet"));
}

} // namespace Orvanta
