#pragma once

#include <QPointer>
#include <QWidget>

#include "sites/site.h"
#include "ui/shell/viewenvironment.h"

class QMessageBox;
class QSplitter;

namespace Orvanta {

class CredentialSheet;
class RemotePane;
class SitesPane;
class TrustSheet;

/// @brief The content of a main window: the sites sidebar beside the remote pane, and the
/// window's error alert. The alert follows the session's error: shown while there is one,
/// its text the latest message, closed as soon as the error is gone by any means; its OK
/// clears the error. When the error is a certificate or a host key the user may trust, the
/// trust sheet takes the alert's place: trusting pins the certificate for a saved site, or
/// has the host key remembered, and connects again; for a site that is not saved it
/// announces the site and what was trusted instead. A changed host key takes the alert's
/// place with its warning, which offers nothing to trust.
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
    /// The open trust sheet (certificate, host key, changed host key), or null.
    TrustSheet *trustSheet() const;
    /// The open sheet of a login question (passphrase, password, keyboard-interactive), or
    /// null.
    CredentialSheet *credentialSheet() const;

Q_SIGNALS:
    /// The user trusted the certificate of a site that is not saved; @p site has it pinned.
    void unsavedSiteTrusted(const Orvanta::Site &site);
    /// The user trusted the host key (@p fingerprint) of a site that is not saved.
    void unsavedSiteHostKeyTrusted(const Orvanta::Site &site, const QString &fingerprint);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateErrorAlert();
    void openTrustSheet();
    void updateCredentialSheet();
    void openChangedHostKeySheet();
    void showTrustSheet(TrustSheet *sheet);
    bool isSaved(const Site &site) const;
    void trustAndReconnect(Site site, const CertificateFingerprint &fingerprint);
    void trustHostKeyAndReconnect(const Site &site, const QString &fingerprint);

    ViewEnvironment m_environment;
    QSplitter *m_splitter = nullptr;
    SitesPane *m_sitesPane = nullptr;
    RemotePane *m_remotePane = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<TrustSheet> m_trustSheet;
    QPointer<CredentialSheet> m_credentialSheet;
};

} // namespace Orvanta
