/*
 * Drives the trust decision from the connection to the saved site: a server process on the local
 * machine presents a certificate the client does not trust, the session ends in an error, and the
 * content view raises a sheet for the user's answer. The tests press the sheet's buttons and then
 * read the result from the store, the session and the connection bar, which work on the same
 * models as the view. Starting a connection and waiting for the sheet are two steps, since the
 * sheet may appear after the session has settled. The site editor tests at the end need no server:
 * they set widgets, press the confirming button and compare the site that saveRequested hands
 * over.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include "support/ftpserverprocess.h"
#include "support/testcertificates.h"
#include "ui/shell/connectionbar.h"
#include "ui/shell/contentview.h"
#include "ui/browser/remotepane.h"
#include "ui/sites/siteeditorview.h"
#include "ui/trust/certificatedetails.h"
#include "ui/trust/certificatewindow.h"
#include "ui/trust/trustcertificatesheet.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// A home server with a certificate of its own making, behind the whole window.
class TrustCertificateTest : public ViewTest
{
public:
    // The identity is a parameter so that a derived fixture can have the same server present
    // another certificate; the tests on this class take the self-signed default.
    explicit TrustCertificateTest(
        TestCertificates::Identity identity = TestCertificates::instance().selfSigned())
        : m_identity(std::move(identity))
    { }

protected:
    // Saves the site before the view is built over the store. The host, port and login come from
    // the running server, so its state is checked before they are read.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests need
        // no server check of their own.
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        // The name holds markup on purpose: a heading that put it into rich text would lose the
        // tags and show bold letters.
        m_site.name = QStringLiteral("NAS <b>home</b>");
        m_site.host = m_server.host();
        m_site.port = m_server.port();
        m_site.username = m_server.user();
        // The data home starts empty, so this is the store's first site, and the tests read the
        // saved pin back through sites().first().
        m_store.add(m_site, m_server.password());
        m_view = std::make_unique<ContentView>(environment());
        m_view->resize(1000, 640);
        m_view->show();
        // A child widget counts as visible only while its parents are shown, and the tests ask
        // isVisible of the lock inside this view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // Returns once the attempt is over, whichever way it went: an untrusted certificate is the
    // expected end in these tests, so success is not checked here. A timeout records a failure but
    // leaves only this helper; the calling test goes on to its own waits.
    void connectAndWait()
    {
        m_session.connect(m_site, m_server.password());
        ASSERT_TRUE(
            eventually([&] { return !m_session.isConnecting() && !m_session.isLoading(); }));
    }

    // Must stay above m_server: members are initialised in the order of declaration, and the
    // server's initialiser reads the certificate and key paths from here.
    const TestCertificates::Identity m_identity;
    // Constructing the process also starts it; there is no separate start call, and SetUp merely
    // asks whether it is running.
    FtpServerProcess m_server {FtpServerProcess::Kind::vsftpd, QStringLiteral("127.0.0.1"),
        FtpServerProcess::Tls {m_identity.certificateFile, m_identity.keyFile}};
    Site m_site;
    // Declared last and so destroyed first, while the server and the base fixture's models are
    // still there.
    std::unique_ptr<ContentView> m_view;
};

// A missing label gives a marker text instead of a null pointer, so the comparison fails with a
// readable message. The check on "notBefore" relies on the marker too: any text other than the
// marker means that the label exists.
QString labelText(const QWidget *parent, const char *name)
{
    const auto *label = parent->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(no label)");
}

// The refusing path: the sheet opens with Cancel as the default button, and answering it with
// Return must leave the stored site without a pin.
TEST_F(TrustCertificateTest, TheSheetShowsTheCertificateAndCancelIsTheDefault)
{
    connectAndWait();
    ASSERT_TRUE(
        eventually([&] { return m_view->trustSheet() && m_view->trustSheet()->isVisible(); }));
    // The sheet takes the place of the general error alert; showing both would ask the user about
    // one failure twice.
    EXPECT_EQ(m_view->errorAlert(), nullptr);
    TrustSheet *sheet = m_view->trustSheet();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Certificate Not Trusted"));
    EXPECT_EQ(labelText(sheet, "heading"),
        QStringLiteral("The certificate of \u201cNAS <b>home</b>\u201d could not be verified."));
    // Comparing the text is not enough: QLabel::text() returns the string as it was set even when
    // the label renders it as rich text, so the format is checked by itself.
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("heading"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(labelText(sheet, "reason"), QStringLiteral("the certificate is self-signed"));
    EXPECT_EQ(labelText(sheet, "fingerprint"), TestCertificates::fingerprint(m_identity).text());
    // Subject and issuer are equal because a self-signed certificate names itself as its issuer.
    EXPECT_EQ(labelText(sheet, "subject"), QStringLiteral("CN=localhost, O=Orvanta Test"));
    EXPECT_EQ(labelText(sheet, "issuer"), QStringLiteral("CN=localhost, O=Orvanta Test"));
    EXPECT_NE(labelText(sheet, "notBefore"), QStringLiteral("(no label)"));
    // The site has no pin yet, so there is nothing the certificate could have changed from; the
    // warning belongs to the case of a pin that differs.
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("changedWarning")), nullptr);
    EXPECT_TRUE(sheet->cancelButton()->isDefault());
    EXPECT_FALSE(sheet->trustButton()->isDefault());
    EXPECT_EQ(sheet->trustButton()->text(), QStringLiteral("Trust This Certificate"));

    // Return takes the default: nothing is trusted, the error is settled.
    QTest::keyClick(sheet, Qt::Key_Return);
    // The wait asks the view for its sheet and leaves the old pointer alone, which may not be
    // valid once the sheet has closed.
    ASSERT_TRUE(eventually([&] { return !m_view->trustSheet(); }));
    EXPECT_FALSE(m_session.hasError());
    EXPECT_FALSE(m_store.sites().first().pinnedCertificate.has_value());
    EXPECT_FALSE(m_session.isConnected());
}

// The accepting path: one click has to save the fingerprint, connect again and bring up the lock,
// with the password still in the store.
TEST_F(TrustCertificateTest, TrustingPinsTheCertificateReconnectsAndShowsTheLock)
{
    connectAndWait();
    ASSERT_TRUE(
        eventually([&] { return m_view->trustSheet() && m_view->trustSheet()->isVisible(); }));
    EXPECT_EQ(labelText(m_view->trustSheet(), "explanation"),
        QStringLiteral("Trusting it saves its fingerprint with the site. Orvanta then connects to "
                       "this site only while it presents exactly this certificate."));
    const auto *sheetDetails = m_view->trustSheet()->findChild<CertificateDetails *>();
    ASSERT_NE(sheetDetails, nullptr);
    // Copied before the click, because the sheet goes away with the answer and its rows are
    // compared with the lock's window further down.
    const QList<std::pair<QString, QString>> sheetRows = sheetDetails->shownRows();
    m_view->trustSheet()->trustButton()->click();

    // The test makes no second call to connect, so reaching this state shows that the trust button
    // started the new connection itself. On a timeout the session's error text is printed.
    ASSERT_TRUE(eventually([&] {
        return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
    })) << m_session.errorText().toStdString();
    const CertificateFingerprint served = TestCertificates::fingerprint(m_identity);
    // Comparing an optional with a plain value is true only when the optional holds that value, so
    // a pin that was never saved fails here as well.
    EXPECT_EQ(m_store.sites().first().pinnedCertificate, served);
    // Saving the pin changes the stored site; the password kept beside it must come through that
    // unchanged.
    EXPECT_EQ(m_store.password(m_store.sites().first()), m_server.password());
    EXPECT_FALSE(m_session.hasError());

    auto *bar = m_view->findChild<ConnectionBar *>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(eventually([&] { return bar->lock()->isVisible(); }));
    EXPECT_TRUE(bar->lock()->toolTip().contains(served.text()))
        << bar->lock()->toolTip().toStdString();
    EXPECT_TRUE(
        bar->lock()->accessibleDescription().contains(QStringLiteral("SHA-256: ") + served.text()));
    // The lock's window lays the certificate out as the sheet did: the same rows, in the same
    // order, with the same values; only the verification now says it is trusted.
    bar->lock()->click();
    auto *window = m_view->window()->findChild<CertificateWindow *>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Encrypted Connection"));
    const auto *windowDetails = window->findChild<CertificateDetails *>();
    ASSERT_NE(windowDetails, nullptr);
    // The expected rows are the sheet's, with the value of the first one replaced. The list must
    // not be empty before first() is called, and the first row's title is checked before its value
    // is overwritten, so a new row order fails there and not in a confusing comparison.
    QList<std::pair<QString, QString>> expected = sheetRows;
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(expected.first().first, QStringLiteral("Verification:"));
    expected.first().second = QStringLiteral("trusted by you for this site");
    EXPECT_EQ(windowDetails->shownRows(), expected);
    EXPECT_EQ(labelText(window, "fingerprint"), served.text());
    for (const QLabel *value : windowDetails->findChildren<QLabel *>())
        EXPECT_EQ(value->textFormat(), Qt::PlainText);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(eventually([&] { return !window->isVisible(); }));

    m_session.disconnect();
    ASSERT_TRUE(eventually([&] { return !m_session.isConnected(); }));
    EXPECT_FALSE(bar->lock()->isVisible());
}

// A site that already trusts one certificate meets another: the sheet must speak of a change, not
// of a first meeting.
TEST_F(TrustCertificateTest, AChangedCertificateIsShownWithAWarning)
{
    // The pin is the fingerprint of another test identity, so it is well formed but cannot match
    // the self-signed certificate the fixture's server presents.
    m_site.pinnedCertificate
        = TestCertificates::fingerprint(TestCertificates::instance().trusted());
    // The store and m_site get the same pin, since the connection is started with m_site while the
    // view works over the store.
    m_store.updateKeepingPassword(m_site);
    connectAndWait();
    ASSERT_TRUE(
        eventually([&] { return m_view->trustSheet() && m_view->trustSheet()->isVisible(); }));
    TrustSheet *sheet = m_view->trustSheet();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Certificate Changed"));
    EXPECT_NE(sheet->findChild<QLabel *>(QStringLiteral("changedWarning")), nullptr);
    // The certificate served is self-signed here too, yet the mismatch with the pin is the reason
    // that must be given.
    EXPECT_EQ(labelText(sheet, "reason"),
        QStringLiteral("the certificate has changed since it was trusted"));
    EXPECT_TRUE(sheet->cancelButton()->isDefault());
}

// A certificate's names are the server's words: shown as they are, never as markup.
class TrustMarkupCertificateTest : public TrustCertificateTest
{
public:
    // The base constructor receives the identity before its server member is initialised, so the
    // process presents this certificate from the start and the rest of the fixture is used as it
    // is.
    TrustMarkupCertificateTest()
        : TrustCertificateTest(TestCertificates::instance().markup())
    { }
};

// One subject reaches the user in three places under two rules: as it stands in the plain label
// and the accessible description, and escaped in the tool tip.
TEST_F(TrustMarkupCertificateTest, NamesWrittenAsMarkupAreShownAsText)
{
    const QString subject = QStringLiteral("CN=<b>bold</b> & <img src=x>, O=Orvanta Test");
    connectAndWait();
    ASSERT_TRUE(
        eventually([&] { return m_view->trustSheet() && m_view->trustSheet()->isVisible(); }));
    const auto *label = m_view->trustSheet()->findChild<QLabel *>(QStringLiteral("subject"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), subject);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    m_view->trustSheet()->trustButton()->click();

    auto *bar = m_view->findChild<ConnectionBar *>();
    ASSERT_TRUE(eventually([&] { return bar->lock()->isVisible(); }));
    // Qt renders a tool tip as rich text when it looks like markup, so the subject must be escaped
    // there: "<b>bold</b>" has to arrive as "&lt;b&gt;bold&lt;/b&gt;".
    EXPECT_TRUE(bar->lock()->toolTip().contains(subject.toHtmlEscaped()))
        << bar->lock()->toolTip().toStdString();
    EXPECT_FALSE(bar->lock()->toolTip().contains(QStringLiteral("<b>bold")));
    // The accessible description is plain text; escaped characters would reach a screen reader as
    // "&lt;" and the like.
    EXPECT_TRUE(bar->lock()->accessibleDescription().contains(subject));
}

// Starts from a default Site in add mode, walks one editor through the connection choices and then
// saves it, so the checks at the end see what the last step left.
TEST(SiteEditorSecurity, NewSitesRequireTlsAndPlainFtpIsWarnedAbout)
{
    QWidget window;
    auto *editor = new SiteEditorView(Site(), SiteEditorView::Mode::add, QString(), &window);
    // Empty until the signal arrives, which tells an editor that never asked to save from one that
    // handed over wrong values.
    std::optional<Site> saved;
    QObject::connect(editor, &SiteEditorView::saveRequested,
        [&](const Site &site, const QString &) { saved = site; });
    window.show();
    editor->show();
    auto *security = editor->findChild<QComboBox *>(QStringLiteral("security"));
    auto *warning = editor->findChild<QLabel *>(QStringLiteral("plainWarning"));
    auto *port = editor->findChild<QLineEdit *>(QStringLiteral("port"));
    auto *keyFile = editor->findChild<QLineEdit *>(QStringLiteral("identityFile"));
    ASSERT_TRUE(security && warning && port && keyFile);
    EXPECT_EQ(security->currentText(), QStringLiteral("FTP with TLS (required)"));
    EXPECT_FALSE(warning->isVisible());
    EXPECT_FALSE(keyFile->isVisible());

    // Each choice takes its own port while the port is still another choice's usual one; a
    // port of the user's own stays.
    const struct
    {
        const char *choice;
        const char *portBefore;
        const char *portAfter;
        bool warned;
        bool asksForKey;
    } steps[] = {
        {"FTP with implicit TLS", "21", "990", false, false},
        {"SFTP (SSH)", "990", "22", false, true},
        {"Plain FTP (not encrypted)", "22", "21", true, false},
        {"SFTP (SSH)", "21", "22", false, true},
        {"FTP with TLS (required)", "22", "21", false, false},
        {"SFTP (SSH)", "2222", "2222", false, true},
    };
    // The editor is carried from one step to the next, and setCurrentIndex reports a change only
    // when the index differs, so a row must not repeat the choice before it. In the second row 990
    // is the usual port of implicit TLS and becomes 22; in the last row 2222 belongs to no choice
    // and stays.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.choice);
        port->setText(QString::fromUtf8(step.portBefore));
        security->setCurrentIndex(security->findText(QString::fromUtf8(step.choice)));
        EXPECT_EQ(port->text(), QString::fromUtf8(step.portAfter));
        EXPECT_EQ(warning->isVisible(), step.warned);
        EXPECT_EQ(keyFile->isVisible(), step.asksForKey);
    }

    // The last step left SFTP chosen with port 2222, so the key file is part of what is saved. The
    // blanks around the path must be gone from the saved site.
    keyFile->setText(QStringLiteral(" /home/ann/.ssh/pi "));
    editor->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("n"));
    editor->findChild<QLineEdit *>(QStringLiteral("host"))->setText(QStringLiteral("h"));
    buttonWithText(editor, QStringLiteral("Add"))->click();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->protocol, RemoteProtocol::sftp);
    EXPECT_EQ(saved->identityFile, QStringLiteral("/home/ann/.ssh/pi"));
    EXPECT_EQ(saved->port, 2222);
    // The FTP security stays as it was, for a return to FTP.
    EXPECT_EQ(saved->security, ConnectionSecurity::requireTLS);
}

// Protocol and FTP security are two fields of a site but one list in the editor: an SFTP site
// shows as SFTP while its implicit TLS waits unseen.
TEST(SiteEditorSecurity, AnSftpSiteOpensAsSftpAndGoesBackToItsFtpSecurity)
{
    QWidget window;
    Site site;
    site.name = QStringLiteral("pi");
    site.host = QStringLiteral("pi.local");
    site.port = 22;
    site.protocol = RemoteProtocol::sftp;
    site.security = ConnectionSecurity::implicitTLS;
    site.identityFile = QStringLiteral("/k");
    auto *editor = new SiteEditorView(site, SiteEditorView::Mode::edit, QString(), &window);
    std::optional<Site> saved;
    QObject::connect(editor, &SiteEditorView::saveRequested,
        [&](const Site &edited, const QString &) { saved = edited; });
    window.show();
    editor->show();
    auto *security = editor->findChild<QComboBox *>(QStringLiteral("security"));
    EXPECT_EQ(security->currentText(), QStringLiteral("SFTP (SSH)"));
    EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("identityFile"))->text(),
        QStringLiteral("/k"));
    // Port 22 is the usual one of the choice being left, so it gives way to 990.
    security->setCurrentIndex(security->findText(QStringLiteral("FTP with implicit TLS")));
    EXPECT_EQ(
        editor->findChild<QLineEdit *>(QStringLiteral("port"))->text(), QStringLiteral("990"));
    buttonWithText(editor, QStringLiteral("Save"))->click();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->protocol, RemoteProtocol::ftp);
    EXPECT_EQ(saved->security, ConnectionSecurity::implicitTLS);
}

TEST(SiteEditorSecurity, APlainSiteOpensWithTheWarningAndKeepsItsTrustedCertificate)
{
    QWidget window;
    Site site;
    site.name = QStringLiteral("old");
    site.host = QStringLiteral("h");
    site.security = ConnectionSecurity::plain;
    // Two hex digits 32 times make 64 digits, the 32 bytes of a SHA-256 fingerprint.
    site.pinnedCertificate = CertificateFingerprint::fromText(QStringLiteral("ab").repeated(32));
    auto *editor = new SiteEditorView(site, SiteEditorView::Mode::edit, QString(), &window);
    std::optional<Site> saved;
    QObject::connect(editor, &SiteEditorView::saveRequested,
        [&](const Site &edited, const QString &) { saved = edited; });
    window.show();
    editor->show();
    EXPECT_EQ(editor->findChild<QComboBox *>(QStringLiteral("security"))->currentText(),
        QStringLiteral("Plain FTP (not encrypted)"));
    EXPECT_TRUE(editor->findChild<QLabel *>(QStringLiteral("plainWarning"))->isVisible());
    // Nothing was edited before the click, so whatever differs in the saved site was changed by
    // the editor itself.
    buttonWithText(editor, QStringLiteral("Save"))->click();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->security, ConnectionSecurity::plain);
    // Plain FTP presents no certificate, but the pin must still pass through the editor unchanged.
    EXPECT_EQ(saved->pinnedCertificate, site.pinnedCertificate);
}

} // namespace
