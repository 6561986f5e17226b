/*
 * Lays out the sidebar and the remote pane in a splitter and turns the session's state into
 * window-modal sheets. A change of the session's error runs updateErrorAlert(), which closes what
 * is open, or shows the alert, the trust sheet or the changed-key warning. Login questions take
 * their own path through updateCredentialSheet(). Answers go back to the session, which reports
 * its new state by signal. The sheets are opened without blocking, so their handlers run long
 * after the method that opened them has returned.
 */
#include "ui/shell/contentview.h"

#include <algorithm>

#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "session/sessionmanager.h"
#include "sites/sitestore.h"
#include "ui/auth/credentialsheet.h"
#include "ui/browser/remotepane.h"
#include "ui/shell/layoutsettings.h"
#include "ui/sites/sitespane.h"
#include "ui/trust/hostkeysheets.h"
#include "ui/trust/trustcertificatesheet.h"

namespace Orvanta {

namespace {

constexpr int sidebarMinimumWidth = 220;
constexpr int remoteMinimumWidth = 320;

} // namespace

ContentView::ContentView(const ViewEnvironment &environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("ContentView"));
    setMinimumSize(720, 480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged shut, which would otherwise store a sidebar width of 0.
    m_splitter->setChildrenCollapsible(false);
    m_sitesPane = new SitesPane(m_environment, m_splitter);
    m_sitesPane->setMinimumWidth(sidebarMinimumWidth);
    m_remotePane = new RemotePane(m_environment, m_splitter);
    m_remotePane->setMinimumWidth(remoteMinimumWidth);
    m_splitter->addWidget(m_sitesPane);
    m_splitter->addWidget(m_remotePane);
    // When the window grows, the extra width goes to the remote pane and the sidebar keeps its
    // own.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    const int sidebar = LayoutSettings::sidebarWidth();
    // Worked out for a window 1000 wide: a sidebar of 280 leaves 720, while one of 900 would leave
    // 100 and the minimum of 320 is used. The splitter scales both to its real width.
    m_splitter->setSizes({sidebar, std::max(1000 - sidebar, remoteMinimumWidth)});
    // Emitted when the handle is moved, not by setSizes() above, so restoring the width does not
    // store it again.
    connect(m_splitter, &QSplitter::splitterMoved, this,
        [this] { LayoutSettings::setSidebarWidth(m_splitter->sizes().constFirst()); });
    layout->addWidget(m_splitter);

    connect(&m_environment.session, &SessionManager::errorChanged, this,
        &ContentView::updateErrorAlert);
    connect(&m_environment.session.credentialRequests(), &CredentialRequests::pendingRequestChanged,
        this, &ContentView::updateCredentialSheet);
}

// The pointer turns null by itself once the alert is deleted; an alert closed a moment ago may
// still be returned until then.
QMessageBox *ContentView::errorAlert() const
{
    return m_alert;
}

CredentialSheet *ContentView::credentialSheet() const
{
    return m_credentialSheet;
}

TrustSheet *ContentView::trustSheet() const
{
    return m_trustSheet;
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // An error set before this window existed is shown as soon as it opens.
    updateErrorAlert();
}

// Brings the open windows in line with the session's error. It may run at any time and more than
// once for the same error, as it does from showEvent().
void ContentView::updateErrorAlert()
{
    SessionManager &session = m_environment.session;
    // Handled before the visibility check, so that a hidden window also drops its alert and sheet
    // once the error is gone.
    if (!session.hasError()) {
        if (m_alert)
            m_alert->done(QMessageBox::Ok);
        if (m_trustSheet)
            m_trustSheet->done(QDialog::Rejected);
        return;
    }
    // A hidden window opens nothing; showEvent() calls again when it appears.
    if (!isVisible())
        return;
    // These two errors call for a decision or a warning of their own, so the plain alert gives
    // way. An untrusted server comes first if both are set.
    if (session.untrustedServer() || session.changedHostKey()) {
        if (m_alert)
            m_alert->done(QMessageBox::Ok);
        if (session.untrustedServer())
            openTrustSheet();
        else
            openChangedHostKeySheet();
        return;
    }
    if (m_trustSheet)
        m_trustSheet->done(QDialog::Rejected);
    const QString message = session.error().value_or(tr("Unknown error"));
    // A closed alert lingers until it is deleted; a new error needs a new one.
    // Titled by what failed; the text says where and why.
    const QString title = session.errorTitle().isEmpty() ? tr("Error") : session.errorTitle();
    // A further error changes the text of the visible alert instead of stacking a second one on
    // it.
    if (m_alert && m_alert->isVisible()) {
        m_alert->setWindowTitle(title);
        m_alert->setText(message);
        return;
    }
    m_alert
        = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::NoButton, window());
    m_alert->setObjectName(QStringLiteral("errorAlert"));
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    // The message may quote text from elsewhere, which must not be read as markup.
    m_alert->setTextFormat(Qt::PlainText);
    m_alert->setWindowModality(Qt::WindowModal);
    // As default and escape button, OK is pressed by Enter and by Escape alike, so both clear the
    // error through the connection below.
    QPushButton *ok = m_alert->addButton(tr("OK"), QMessageBox::RejectRole);
    m_alert->setDefaultButton(ok);
    m_alert->setEscapeButton(ok);
    connect(ok, &QPushButton::clicked, &session, &SessionManager::clearError);
    m_alert->open();
}

void ContentView::openTrustSheet()
{
    // The caller must have checked that there is an untrusted server. It is copied because the
    // answer comes after this method has returned.
    const UntrustedServer server = *m_environment.session.untrustedServer();
    if (const HostKeyInfo *key = server.hostKey()) {
        const QString fingerprint = key->fingerprint;
        showTrustSheet(new TrustHostKeySheet(
            server.site.name, *key, m_environment.session.knownHostsFiles().own, window()));
        // Connected after showTrustSheet(), which sets m_trustSheet. The site and the fingerprint
        // are captured by value, since the key pointer leads into the local copy.
        connect(m_trustSheet, &TrustSheet::trustRequested, this,
            [this, site = server.site, fingerprint] {
                trustHostKeyAndReconnect(site, fingerprint);
            });
        return;
    }
    // Without a host key the server must have a certificate, which is dereferenced here unchecked.
    // The sheet is told whether the pin will be kept with a saved site or for this connection.
    showTrustSheet(new TrustCertificateSheet(server.site.name, *server.certificate(),
        isSaved(server.site) ? TrustCertificateSheet::Keeping::withSite
                             : TrustCertificateSheet::Keeping::forThisConnection,
        window()));
    connect(m_trustSheet, &TrustSheet::trustRequested, this,
        [this, server] { trustAndReconnect(server.site, server.certificate()->fingerprint); });
}

void ContentView::updateCredentialSheet()
{
    // The sheet shown belongs to the question answered or withdrawn: it goes without a word.
    if (m_credentialSheet) {
        // Cut off before closing, so that nothing the old sheet emits on its way out is taken as
        // the answer to the next question.
        disconnect(m_credentialSheet, nullptr, this, nullptr);
        m_credentialSheet->done(QDialog::Rejected);
    }
    CredentialRequests &requests = m_environment.session.credentialRequests();
    const std::optional<CredentialRequest> request = requests.pendingRequest();
    if (!request)
        return;
    // Asked for the connection being made, or for a transfer's beside the current one.
    const SessionManager &session = m_environment.session;
    // The site being connected to wins over the current one; with neither, the sheet gets an empty
    // name.
    const std::optional<Site> &site
        = session.connectingSite() ? session.connectingSite() : session.currentSite();
    const QString siteName = site ? site->name : QString();
    m_credentialSheet = new CredentialSheet(siteName, *request, window());
    connect(m_credentialSheet, &CredentialSheet::answered, this,
        [&requests](const QList<QString> &answers, bool keep) { requests.answer(answers, keep); });
    connect(
        m_credentialSheet, &CredentialSheet::declined, this, [&requests] { requests.decline(); });
    m_credentialSheet->open();
}

void ContentView::openChangedHostKeySheet()
{
    // Copied under the same precondition as in openTrustSheet(). No trust handler is connected, so
    // this sheet cannot lead to a new connection.
    const ChangedHostKey changed = *m_environment.session.changedHostKey();
    showTrustSheet(
        new ChangedHostKeySheet(changed.site.name, changed.offered, changed.known, window()));
}

void ContentView::showTrustSheet(TrustSheet *sheet)
{
    if (m_trustSheet && m_trustSheet->isVisible())
        m_trustSheet->done(QDialog::Rejected);
    // openTrustSheet() connects to this member right after the call.
    m_trustSheet = sheet;
    // Closing the sheet either way settles the error; trusting then connects again.
    connect(m_trustSheet, &QDialog::finished, &m_environment.session, &SessionManager::clearError);
    m_trustSheet->open();
}

bool ContentView::isSaved(const Site &site) const
{
    const QList<Site> &saved = m_environment.siteStore.sites();
    // Compared by id alone, so a site whose other fields differ from the stored ones still counts
    // as saved.
    return std::any_of(
        saved.begin(), saved.end(), [&site](const Site &stored) { return stored.id == site.id; });
}

void ContentView::trustAndReconnect(Site site, const CertificateFingerprint &fingerprint)
{
    // The site was passed by value, so the pin is written to this copy and reaches the store or
    // the signal from there.
    site.pinnedCertificate = fingerprint;
    SiteStore &store = m_environment.siteStore;
    // A site that is not saved has neither a site file nor a stored password: whoever made
    // the connection keeps the pin and knows the password.
    if (!isSaved(site)) {
        Q_EMIT unsavedSiteTrusted(site);
        return;
    }
    // The pin is stored before the connection starts. A missing password becomes an empty one.
    store.updateKeepingPassword(site);
    m_environment.session.connect(site, store.password(site).value_or(QString()));
}

void ContentView::trustHostKeyAndReconnect(const Site &site, const QString &fingerprint)
{
    // The engine keeps the key in Orvanta's own known-hosts file; the site stays as it is.
    if (!isSaved(site)) {
        Q_EMIT unsavedSiteHostKeyTrusted(site, fingerprint);
        return;
    }
    // The accepted fingerprint travels with this one connect call; nothing is written to the site
    // store.
    m_environment.session.connect(
        site, m_environment.siteStore.password(site).value_or(QString()), fingerprint);
}

} // namespace Orvanta
