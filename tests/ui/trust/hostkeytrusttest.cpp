/*
 * Runs the whole content window against a fake SSH server to check how a user is asked about host
 * keys and login secrets. The fixture stores a site, and the session builds its clients through a
 * factory tied to the shared FakeSshServer, so a test sets the server's keys and questions before
 * connecting. The session then brings up a trust or credential sheet in the window, the test
 * answers it, and the outcome is read from the session, the server's record of remembered keys and
 * the secret store. Sheets appear and vanish asynchronously, so the steps between them wait with
 * eventually().
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "sites/sitestore.h"
#include "support/fakesshclient.h"
#include "ui/auth/credentialsheet.h"
#include "ui/shell/connectionbar.h"
#include "ui/shell/contentview.h"
#include "ui/trust/certificatewindow.h"
#include "ui/trust/trustsheet.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// The two fingerprints are compared as plain text and must differ, so that a test can tell the key
// being offered from the one on record.
const QString offeredFingerprint = QStringLiteral("SHA256:Zm9vYmFyYmF6cXV4ZnJvYm5pY2tzcGFtZWdn");
const QString knownFingerprint = QStringLiteral("SHA256:b2xka2V5b2xka2V5b2xka2V5b2xk");

// Gives a marker text when the label is absent, so a missing label shows up as a readable mismatch
// and not as a null dereference.
QString labelText(const QWidget *parent, const char *name)
{
    const auto *label = parent->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(no label)");
}

// A saved SFTP site behind the whole window, its server played by clients that check host
// keys and ask for credentials as the engine does.
class HostKeyTrustTest : public ViewTest
{
protected:
    // The server, the secret store and the client factory are set before the view exists, so the
    // window starts with a session that is ready to connect.
    void SetUp() override
    {
        m_server->offeredKey = {QStringLiteral("pi.local"), 2222, QStringLiteral("ssh-ed25519"),
            offeredFingerprint, {}};
        m_server->entries = {{QStringLiteral("notes.txt"), RemoteEntry::Kind::file, 5}};
        // As the application does.
        m_session.credentialRequests().setSecretStore(&m_secrets);
        // The lambda holds its own shared pointer to the server. The session belongs to the base
        // class and is destroyed after this fixture's members, so the factory must not depend on
        // m_server still being there.
        m_session.setClientFactory([server = m_server](ConnectionConfiguration configuration) {
            return FakeSshClient::create(server, std::move(configuration));
        });
        // The tags in the name let the tests check that a site name is shown literally in the
        // sheets.
        m_site.name = QStringLiteral("Pi <b>home</b>");
        m_site.host = QStringLiteral("pi.local");
        m_site.port = 2222;
        m_site.username = QStringLiteral("pi");
        m_site.protocol = RemoteProtocol::sftp;
        m_store.add(m_site, QStringLiteral("pw"));
        m_view = std::make_unique<ContentView>(environment());
        m_view->resize(1000, 640);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // Starts an attempt and returns once the trust sheet is visible, since it does not exist yet
    // when connect() returns. It can be called again after an earlier sheet has closed.
    void connectAndWaitForSheet()
    {
        m_session.connect(m_site, QStringLiteral("pw"));
        ASSERT_TRUE(
            eventually([&] { return m_view->trustSheet() && m_view->trustSheet()->isVisible(); }));
    }

    const std::shared_ptr<FakeSshServer> m_server = std::make_shared<FakeSshServer>();
    Site m_site;
    // Declared last and therefore destroyed first, so the window is gone before the server, the
    // site and the base class's session and store.
    std::unique_ptr<ContentView> m_view;
};

TEST_F(HostKeyTrustTest, AnUnknownKeyIsShownAndTrustingItConnectsWithTheLockShowingIt)
{
    connectAndWaitForSheet();
    TrustSheet *sheet = m_view->trustSheet();
    EXPECT_EQ(m_view->errorAlert(), nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Host Key Not Trusted"));
    EXPECT_EQ(labelText(sheet, "heading"),
        QStringLiteral("The host key of \u201cPi <b>home</b>\u201d is not known."));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("heading"))->textFormat(), Qt::PlainText);
    // The port is not 22, so the server is written in the bracketed form that known_hosts files
    // use.
    EXPECT_EQ(labelText(sheet, "server"), QStringLiteral("[pi.local]:2222"));
    EXPECT_EQ(labelText(sheet, "keyType"), QStringLiteral("ssh-ed25519"));
    EXPECT_EQ(labelText(sheet, "fingerprint"), offeredFingerprint);
    const QString ownFile = m_session.knownHostsFiles().own;
    // Trusted keys go to the application's own file. The user's ~/.ssh is left alone, and the
    // sheet names the file that will be written.
    EXPECT_TRUE(ownFile.endsWith(QStringLiteral("/Orvanta/known_hosts"))) << ownFile.toStdString();
    EXPECT_FALSE(ownFile.startsWith(QDir::homePath() + QStringLiteral("/.ssh")));
    EXPECT_TRUE(labelText(sheet, "explanation").contains(ownFile));
    ASSERT_NE(sheet->trustButton(), nullptr);
    EXPECT_EQ(sheet->trustButton()->text(), QStringLiteral("Trust This Host Key"));
    // Cancel is the default button, so a Return pressed without reading cannot trust a key.
    EXPECT_TRUE(sheet->cancelButton()->isDefault());
    EXPECT_FALSE(sheet->trustButton()->isDefault());

    // Return takes the default: nothing is trusted, the error is settled.
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !m_view->trustSheet(); }));
    EXPECT_FALSE(m_session.hasError());
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_TRUE(m_server->rememberedKeys().isEmpty());

    // Refusing left nothing remembered, so the second attempt has to ask again. This time the
    // click lets the same attempt go on to connect.
    connectAndWaitForSheet();
    m_view->trustSheet()->trustButton()->click();
    ASSERT_TRUE(eventually([&] { return m_session.isConnected() && !m_session.isLoading(); }))
        << m_session.errorText().toStdString();
    EXPECT_EQ(m_server->rememberedKeys(), QList<QString> {offeredFingerprint});
    EXPECT_EQ(m_server->connects().last().ownKnownHostsFile, ownFile);
    EXPECT_EQ(m_server->connects().last().password, QStringLiteral("pw"));
    // Nothing of the trust goes into the site.
    EXPECT_EQ(m_store.sites().first(), m_site);

    auto *bar = m_view->findChild<ConnectionBar *>();
    ASSERT_TRUE(eventually([&] { return bar->lock()->isVisible(); }));
    EXPECT_TRUE(bar->lock()->accessibleDescription().contains(offeredFingerprint));
    EXPECT_TRUE(bar->lock()->accessibleDescription().contains(ownFile));
    bar->lock()->click();
    auto *window = m_view->window()->findChild<CertificateWindow *>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(
        labelText(window, "heading"), QStringLiteral("The connection is encrypted with SSH."));
    EXPECT_EQ(labelText(window, "fingerprint"), offeredFingerprint);
    // Closes the certificate window, which hangs below the top-level window, before the fixture is
    // torn down.
    window->done(QDialog::Accepted);
}

TEST_F(HostKeyTrustTest, AChangedKeyIsRefusedWithBothKeysAndTheFileToCorrect)
{
    // The advice depends on which file holds the old key. For the user's own file the sheet gives
    // an ssh-keygen command, and for the system-wide file it tells which line to remove.
    const struct
    {
        const char *name;
        QString file;
        QString advice;
    } cases[] = {
        {"the user's own file", QDir::homePath() + QStringLiteral("/.ssh/known_hosts"),
            QStringLiteral("If you know why the key changed, remove the old one with the "
                           "command \u201cssh-keygen -R [pi.local]:2222\u201d and connect again.")},
        {"the system's file", QStringLiteral("/etc/ssh/ssh_known_hosts"),
            QStringLiteral("If you know why the key changed, remove the line for "
                           "[pi.local]:2222 from /etc/ssh/ssh_known_hosts and connect again.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The known key differs from the offered one in type as well as fingerprint, so the sheet
        // has to put the type before each of them to make the two comparable.
        m_server->knownKey = HostKeyInfo {QStringLiteral("pi.local"), 2222,
            QStringLiteral("ecdsa-sha2-nistp256"), knownFingerprint, c.file};
        connectAndWaitForSheet();
        TrustSheet *sheet = m_view->trustSheet();
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Host Key Changed"));
        // A changed key offers no way to trust it at all: the button is absent and not merely
        // disabled.
        EXPECT_EQ(sheet->trustButton(), nullptr);
        EXPECT_TRUE(sheet->cancelButton()->isDefault());
        EXPECT_TRUE(labelText(sheet, "changedWarning").contains(QStringLiteral("attack")));
        EXPECT_TRUE(labelText(sheet, "changedWarning").contains(c.file));
        EXPECT_EQ(
            labelText(sheet, "fingerprint"), QStringLiteral("ssh-ed25519 ") + offeredFingerprint);
        EXPECT_EQ(labelText(sheet, "knownFingerprint"),
            QStringLiteral("ecdsa-sha2-nistp256 ") + knownFingerprint);
        EXPECT_EQ(labelText(sheet, "knownHostsFile"), c.file);
        EXPECT_EQ(labelText(sheet, "explanation"), c.advice);
        // Nothing in the window connects anyway.
        for (const QPushButton *button : sheet->findChildren<QPushButton *>())
            EXPECT_EQ(button, sheet->cancelButton()) << button->text().toStdString();
        // Cancelling also settles the error, which the next case relies on to begin from an idle
        // session.
        sheet->cancelButton()->click();
        ASSERT_TRUE(eventually([&] { return !m_view->trustSheet(); }));
        EXPECT_FALSE(m_session.hasError());
        EXPECT_FALSE(m_session.isConnected());
        EXPECT_TRUE(m_server->rememberedKeys().isEmpty());
    }
}

TEST_F(HostKeyTrustTest, LoginQuestionsAreAskedInSheetsAndAKeptPassphraseIsStored)
{
    // The host key is made known beforehand, so the first sheet to appear is the passphrase
    // question and not the trust sheet.
    m_server->remember(offeredFingerprint);
    m_server->encryptedKeyFile = QStringLiteral("/home/ann/.ssh/id_ed25519");
    m_server->passphrase = QStringLiteral("open sesame");
    // Each prompt carries a flag for echoing the input: false for the password gives a masked
    // field, true for the code gives a readable one. The markup and the line break must reach the
    // labels unchanged.
    m_server->keyboardInteractive = KeyboardInteractiveRequest {{}, {},
        QStringLiteral("<b>Two</b> steps"), QStringLiteral("Answer\nboth"),
        {{QStringLiteral("Password: "), false}, {QStringLiteral("Code: "), true}}};
    // The answers are listed in the order of the prompts.
    m_server->keyboardAnswers = {QStringLiteral("pw"), QStringLiteral("123456")};
    m_session.connect(m_site, QStringLiteral("pw"));

    ASSERT_TRUE(eventually([&] { return m_view->credentialSheet() != nullptr; }));
    CredentialSheet *passphrase = m_view->credentialSheet();
    EXPECT_EQ(passphrase->windowTitle(), QStringLiteral("Key Passphrase"));
    EXPECT_EQ(labelText(passphrase, "detail"), m_server->encryptedKeyFile);
    ASSERT_EQ(passphrase->fields().size(), 1);
    EXPECT_EQ(passphrase->fields().first()->echoMode(), QLineEdit::Password);
    ASSERT_NE(passphrase->keepBox(), nullptr);
    // Keeping a secret has to be chosen: the box starts unchecked, and the test ticks it before
    // confirming.
    EXPECT_FALSE(passphrase->keepBox()->isChecked());
    QTest::keyClicks(passphrase->fields().first(), m_server->passphrase);
    passphrase->keepBox()->setChecked(true);
    QTest::keyClick(passphrase->fields().first(), Qt::Key_Return);

    // Waits for a sheet other than the first. The old pointer is only compared from here on, as
    // its sheet may already be gone.
    ASSERT_TRUE(eventually(
        [&] { return m_view->credentialSheet() && m_view->credentialSheet() != passphrase; }));
    CredentialSheet *round = m_view->credentialSheet();
    EXPECT_EQ(round->windowTitle(), QStringLiteral("Log In"));
    EXPECT_EQ(labelText(round, "heading"), QStringLiteral("<b>Two</b> steps"));
    EXPECT_EQ(round->findChild<QLabel *>(QStringLiteral("heading"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(labelText(round, "detail"), QStringLiteral("Answer\nboth"));
    // These answers are not offered for keeping, so the sheet has no such box.
    EXPECT_EQ(round->keepBox(), nullptr);
    ASSERT_EQ(round->fields().size(), 2);
    EXPECT_EQ(round->fields()[0]->echoMode(), QLineEdit::Password);
    EXPECT_EQ(round->fields()[1]->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(round->fields()[1]->accessibleName(), QStringLiteral("Code: "));
    round->fields()[0]->setText(QStringLiteral("pw"));
    round->fields()[1]->setText(QStringLiteral("123456"));
    round->confirmButton()->click();

    ASSERT_TRUE(eventually([&] { return m_session.isConnected() && !m_session.isLoading(); }))
        << m_session.errorText().toStdString();
    // The passphrase is stored under an id derived from the key file, so it belongs to the key and
    // not to the site.
    EXPECT_EQ(m_secrets.password(keyPassphraseSecretId(m_server->encryptedKeyFile)),
        m_server->passphrase);
}

TEST_F(HostKeyTrustTest, CancellingALoginQuestionEndsTheAttemptWithoutAnError)
{
    m_server->remember(offeredFingerprint);
    m_server->encryptedKeyFile = QStringLiteral("/k");
    m_server->passphrase = QStringLiteral("x");
    m_session.connect(m_site, QStringLiteral("pw"));
    ASSERT_TRUE(eventually([&] { return m_view->credentialSheet() != nullptr; }));
    m_view->credentialSheet()->cancelButton()->click();
    // isConnected() is false from the start and would prove nothing here, so the wait is for the
    // attempt itself to end. Cancelling is the user's own choice and must leave neither an error
    // nor a sheet behind.
    ASSERT_TRUE(eventually([&] { return !m_session.isConnecting(); }));
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_FALSE(m_session.hasError());
    EXPECT_EQ(m_view->errorAlert(), nullptr);
    EXPECT_EQ(m_view->credentialSheet(), nullptr);
}

} // namespace
