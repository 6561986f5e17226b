#pragma once

#include "remote/certificateinfo.h"
#include "ui/trust/trustsheet.h"

namespace Orvanta {

/// @brief The sheet shown when a server's certificate did not pass the checks: what the
/// certificate says, why it was refused, and the choice to trust exactly this certificate
/// for the site from now on, or, for a server that is not a saved site, for this connection.
/// Cancel is the default. A certificate that changed since it was trusted is shown with a
/// warning that says so.
class TrustCertificateSheet final : public TrustSheet
{
    Q_OBJECT

public:
    /// Where a trust decision is kept: with the saved site, or only in memory with a
    /// connection that is not saved.
    enum class Keeping { withSite, forThisConnection };

    TrustCertificateSheet(const QString &siteName, const CertificateInfo &certificate,
        Keeping keeping, QWidget *parent);
};

} // namespace Orvanta
