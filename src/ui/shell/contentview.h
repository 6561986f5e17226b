#pragma once

#include <QPointer>
#include <QWidget>

#include "sites/site.h"
#include "ui/shell/viewenvironment.h"

class QMessageBox;
class QSplitter;

namespace Orvanta {

class RemotePane;
class SitesPane;
class TrustCertificateSheet;

/// @brief The content of a main window: the sites sidebar beside the remote pane, and the
/// window's error alert. The alert follows the session's error: shown while there is one,
/// its text the latest message, closed as soon as the error is gone by any means; its OK
/// clears the error. When the error is a certificate the user may trust, the trust sheet
/// takes the alert's place; trusting pins the certificate for a saved site and connects
/// again, and for a site that is not saved announces the site with its pin instead.
class ContentView final : public QWidget
{
    Q_OBJECT

public:
    ContentView(const ViewEnvironment &environment, QWidget *parent = nullptr);

    SitesPane *sitesPane() const { return m_sitesPane; }
    RemotePane *remotePane() const { return m_remotePane; }
    QSplitter *splitter() const { return m_splitter; }
    /// The open error alert, or null.
    QMessageBox *errorAlert() const;
    /// The open trust sheet, or null.
    TrustCertificateSheet *trustSheet() const;

Q_SIGNALS:
    /// The user trusted the certificate of a site that is not saved; @p site has it pinned.
    void unsavedSiteTrusted(const Orvanta::Site &site);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateErrorAlert();
    void openTrustSheet();
    bool isSaved(const Site &site) const;
    void trustAndReconnect(Site site, const CertificateFingerprint &fingerprint);

    ViewEnvironment m_environment;
    QSplitter *m_splitter = nullptr;
    SitesPane *m_sitesPane = nullptr;
    RemotePane *m_remotePane = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<TrustCertificateSheet> m_trustSheet;
};

} // namespace Orvanta
