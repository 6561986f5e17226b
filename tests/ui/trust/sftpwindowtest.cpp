/*
 * Takes the whole window through a first and a second login to a real sshd, with the SFTP engine
 * doing the work. The fixture starts the server, narrows the session to known-hosts files under
 * the test's control and stores a site that logs in with an encrypted key. The first connection
 * needs the trust sheet and then the passphrase sheet; what those two leave on disk and in the
 * secret store is what lets the second one pass without questions.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <QCoroTask>

#include "support/sshserverprocess.h"
#include "support/testfiles.h"
#include "ui/auth/credentialsheet.h"
#include "ui/shell/connectionbar.h"
#include "ui/shell/contentview.h"
#include "ui/trust/trustsheet.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// The whole window against a real OpenSSH sshd through the SFTP engine: a site whose key
// has a passphrase, on a server no known-hosts file knows yet.
class SftpWindowTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        // Only the site's own key: no agent of the user's takes part.
        ::unsetenv("SSH_AUTH_SOCK");
        ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/notes.txt"), "hello"));
        m_session.credentialRequests().setSecretStore(&m_secrets);
        KnownHostsFiles files = m_session.knownHostsFiles();
        // Points the system-wide list at a path in the scratch directory, so that keys recorded on
        // the machine running the test cannot decide the outcome. The session's own file stays as
        // it was.
        files.system = QStringList {m_server.scratchPath() + QStringLiteral("/none")};
        m_session.setKnownHostsFiles(files);
        m_site.name = QStringLiteral("Test sshd");
        m_site.host = m_server.host();
        m_site.port = m_server.port();
        m_site.username = QString::fromLocal8Bit(qgetenv("USER"));
        if (m_site.username.isEmpty())
            m_site.username = QStringLiteral("root");
        m_site.protocol = RemoteProtocol::sftp;
        m_site.identityFile = m_server.encryptedUserKey().privateKeyFile;
        // The site is stored with an empty password, so the login rests on the encrypted key.
        m_store.add(m_site, QString());
        m_view = std::make_unique<ContentView>(environment());
        m_view->resize(1000, 640);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // Declared first, so among these members the server is destroyed last, after the window.
    SshServerProcess m_server;
    Site m_site;
    std::unique_ptr<ContentView> m_view;
};

TEST_F(SftpWindowTest, TrustTheHostKeyGiveThePassphraseAndBrowse)
{
    m_session.connect(m_site, QString());
    ASSERT_TRUE(eventually([&] {
        return m_view->trustSheet() && m_view->trustSheet()->isVisible();
    })) << m_session.errorText().toStdString();
    const auto *fingerprint
        = m_view->trustSheet()->findChild<QLabel *>(QStringLiteral("fingerprint"));
    ASSERT_NE(fingerprint, nullptr);
    EXPECT_EQ(fingerprint->text(), m_server.hostKey().fingerprint);
    const QString ownFile = m_session.knownHostsFiles().own;
    // The file must not exist before the click, so whatever it holds later was written by trusting
    // the key.
    EXPECT_FALSE(QFile::exists(ownFile));
    m_view->trustSheet()->trustButton()->click();

    ASSERT_TRUE(eventually([&] { return m_view->credentialSheet() != nullptr; }))
        << m_session.errorText().toStdString();
    CredentialSheet *sheet = m_view->credentialSheet();
    // A single field is expected because the passphrase is all that is asked for. It is confirmed
    // with the box ticked, which the second connection depends on.
    ASSERT_EQ(sheet->fields().size(), 1);
    ASSERT_NE(sheet->keepBox(), nullptr);
    sheet->fields().first()->setText(SshServerProcess::passphrase());
    sheet->keepBox()->setChecked(true);
    sheet->confirmButton()->click();

    ASSERT_TRUE(eventually([&] { return m_session.isConnected() && !m_session.isLoading(); }))
        << m_session.errorText().toStdString();
    // The session starts in "/", the server's whole file system; the test's files are below.
    QCoro::waitFor(m_session.navigate(m_server.rootPath()));
    ASSERT_EQ(m_session.entries().size(), 1) << m_session.errorText().toStdString();
    EXPECT_EQ(m_session.entries().first().name, QStringLiteral("notes.txt"));
    // A public key line has the form "type key comment", so section 1 is the encoded key itself.
    // Looking for that part alone leaves the way the host is written in the file open.
    EXPECT_TRUE(
        readFile(ownFile).contains(m_server.hostKey().publicKeyLine.section(u' ', 1, 1).toUtf8()));
    EXPECT_EQ(m_secrets.password(keyPassphraseSecretId(m_site.identityFile)),
        SshServerProcess::passphrase());
    auto *bar = m_view->findChild<ConnectionBar *>();
    ASSERT_TRUE(eventually([&] { return bar->lock()->isVisible(); }));
    EXPECT_TRUE(bar->lock()->accessibleDescription().contains(m_server.hostKey().fingerprint));

    // Next time the key is known and the kept passphrase opens the key: no sheet at all.
    m_session.disconnect();
    // The old connection must be gone first; otherwise the wait after the next connect() could be
    // met by the connection that is just ending.
    ASSERT_TRUE(eventually([&] { return !m_session.isConnected(); }));
    m_session.connect(m_site, QString());
    ASSERT_TRUE(eventually([&] { return m_session.isConnected() && !m_session.isLoading(); }))
        << m_session.errorText().toStdString();
    // Both sheets are checked after the login has finished, when the remembered key and the stored
    // passphrase have already been used.
    EXPECT_EQ(m_view->trustSheet(), nullptr);
    EXPECT_EQ(m_view->credentialSheet(), nullptr);
}

} // namespace
