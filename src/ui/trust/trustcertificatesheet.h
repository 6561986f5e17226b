#pragma once

#include <QDialog>

#include "remote/certificateinfo.h"

class QPushButton;

namespace Orvanta {

/// @brief The sheet shown when a server's certificate did not pass the checks: what the
/// certificate says, why it was refused, and the choice to trust exactly this certificate
/// for the site from now on. Cancel is the default. A certificate that changed since it
/// was trusted is shown with a warning that says so.
class TrustCertificateSheet final : public QDialog
{
    Q_OBJECT

public:
    TrustCertificateSheet(
        const QString &siteName, const CertificateInfo &certificate, QWidget *parent);

    QPushButton *trustButton() const { return m_trust; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void trustRequested();

private:
    QPushButton *m_trust = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace Orvanta
