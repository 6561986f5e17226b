/*
 * Drives a session through SSH connects and checks how it reports host keys and passes on
 * credential questions. A refused connect leaves its finding in the session as an untrusted or a
 * changed key, clearError drops it, and a later connect can carry the fingerprint to trust. The
 * fixture's tests use fake clients that share one server object, so what one connect remembers is
 * there for the next and the test can read what each client was given. The last test takes the
 * trust path over the real engine against a peer process.
 */
#include <QCoroTask>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include "session/sessionmanager.h"
#include "support/fakesshclient.h"
#include "support/memorysecretstore.h"
#include "support/qtprinters.h"
#include "support/sftppeerprocess.h"
#include "support/testfiles.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

const QString offeredFingerprint = QStringLiteral("SHA256:Zm9vYmFyYmF6cXV4ZnJvYm5pY2tzcGFtZWdn");

// The session over SFTP clients that check host keys and ask for credentials as the engine
// does, without a network.
class SessionSshTest : public testing::Test
{
protected:
    SessionSshTest()
    {
        m_server->offeredKey = {
            QStringLiteral("pi.local"), 22, QStringLiteral("ssh-ed25519"), offeredFingerprint, {}};
        m_server->entries = {{QStringLiteral("notes.txt"), RemoteEntry::Kind::file, 5}};
        // The first list holds files to read known keys from. The second path is the one file a
        // newly trusted key is recorded under.
        m_session.setKnownHostsFiles(
            {QStringList {QStringLiteral("/nowhere/known_hosts")}, m_ownFile});
        // The lambda holds its own shared pointer to the server, so all clients made here see the
        // same keys, entries and passphrase, and the server lives as long as the factory does.
        m_session.setClientFactory([server = m_server](ConnectionConfiguration configuration) {
            return FakeSshClient::create(server, std::move(configuration));
        });
        m_site.name = QStringLiteral("Pi");
        m_site.host = QStringLiteral("pi.local");
        m_site.port = 22;
        m_site.username = QStringLiteral("pi");
        m_site.protocol = RemoteProtocol::sftp;
        m_site.identityFile = QStringLiteral("/home/ann/.ssh/pi_ed25519");
    }

    // Runs the event loop until the attempt is over. The outcome is not returned: tests read it
    // from the session. Without an argument no key is trusted in advance.
    void connect(const std::optional<QString> &trustedHostKey = std::nullopt)
    {
        QCoro::waitFor(m_session.connect(m_site, QStringLiteral("pw"), trustedHostKey));
    }

    const QString m_ownFile = QDir::tempPath() + QStringLiteral("/orvanta-test/known_hosts");
    const std::shared_ptr<FakeSshServer> m_server = std::make_shared<FakeSshServer>();
    TransferManager m_transfers;
    // Declared after the transfer manager it is given, so it is built later and destroyed earlier
    // than the object it refers to.
    SessionManager m_session {m_transfers};
    Site m_site;
};

// Goes through the whole cycle: a connect without trust is refused and offers the key, a second
// one with the fingerprint succeeds and remembers it, and a third succeeds with no fingerprint.
TEST_F(SessionSshTest, AnUnknownHostKeyIsOfferedForTrustAndTrustingRemembersIt)
{
    connect();
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_EQ(m_session.errorText(),
        QStringLiteral("Could not connect to \"Pi\" (pi.local:22): Host key not trusted: "
                       "ssh-ed25519 ")
            + offeredFingerprint);
    ASSERT_TRUE(m_session.untrustedServer().has_value());
    EXPECT_EQ(m_session.untrustedServer()->site, m_site);
    ASSERT_NE(m_session.untrustedServer()->hostKey(), nullptr);
    EXPECT_EQ(*m_session.untrustedServer()->hostKey(), m_server->offeredKey);
    EXPECT_FALSE(m_session.changedHostKey().has_value());
    EXPECT_TRUE(m_server->rememberedKeys().isEmpty());

    // What the site says reaches the engine, and nothing is trusted without being asked.
    ASSERT_EQ(m_server->connects().size(), 1);
    // A copy, so the later connects in this test cannot change what is checked here.
    const ConnectionConfiguration first = m_server->connects().first();
    EXPECT_EQ(first.protocol, RemoteProtocol::sftp);
    EXPECT_EQ(first.identityFile, m_site.identityFile);
    EXPECT_EQ(first.knownHostsFiles, QStringList {QStringLiteral("/nowhere/known_hosts")});
    EXPECT_EQ(first.ownKnownHostsFile, m_ownFile);
    EXPECT_FALSE(first.trustedHostKey.has_value());
    EXPECT_FALSE(first.rememberTrustedHostKey);

    // Clearing the error withdraws the offered key too. Code that wants to trust it has to take
    // the fingerprint before this call.
    m_session.clearError();
    EXPECT_FALSE(m_session.untrustedServer().has_value());
    connect(offeredFingerprint);
    ASSERT_TRUE(m_session.isConnected()) << m_session.errorText().toStdString();
    EXPECT_EQ(m_server->connects().last().trustedHostKey, offeredFingerprint);
    // Passing a fingerprint to connect sets both the key to trust and the wish to remember it; the
    // first connect, which had none, left both unset.
    EXPECT_TRUE(m_server->connects().last().rememberTrustedHostKey);
    EXPECT_EQ(m_server->rememberedKeys(), QList<QString> {offeredFingerprint});
    ASSERT_TRUE(m_session.connectionIdentity().has_value());
    // The identity is a variant. get_if gives null if it holds something other than a host key,
    // hence the check before the fields are read.
    const auto *key = std::get_if<HostKeyInfo>(&*m_session.connectionIdentity());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->fingerprint, offeredFingerprint);
    EXPECT_EQ(key->knownHostsFile, m_ownFile);
    EXPECT_EQ(m_session.currentPath(), m_server->home);
    ASSERT_EQ(m_session.entries().size(), 1);

    // Remembered: the next connect needs no trust of its own.
    m_session.disconnect();
    // Waiting until the session is disconnected makes the final check prove a new connection and
    // not the old one still open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_session.isConnected(); }));
    connect();
    EXPECT_TRUE(m_session.isConnected()) << m_session.errorText().toStdString();
}

TEST_F(SessionSshTest, AChangedHostKeyIsRefusedWithBothKeysAndNothingToTrust)
{
    // Same host, port and key type as the offered key but another fingerprint, which makes this a
    // changed key and not an unknown one. The last field names the file the known key came from.
    m_server->knownKey = HostKeyInfo {QStringLiteral("pi.local"), 22, QStringLiteral("ssh-ed25519"),
        QStringLiteral("SHA256:b2xka2V5b2xka2V5b2xka2V5b2xk"),
        QStringLiteral("/home/ann/.ssh/known_hosts")};
    connect();
    EXPECT_FALSE(m_session.isConnected());
    // The prefix alone is compared, so the wording after "Host key changed: " can vary without
    // breaking the test.
    EXPECT_TRUE(m_session.errorText().startsWith(
        QStringLiteral("Could not connect to \"Pi\" (pi.local:22): Host key changed: ")))
        << m_session.errorText().toStdString();
    // A changed key must not appear as an offer to trust; it is reported through changedHostKey,
    // with the known and the offered key side by side.
    EXPECT_FALSE(m_session.untrustedServer().has_value());
    ASSERT_TRUE(m_session.changedHostKey().has_value());
    EXPECT_EQ(m_session.changedHostKey()->site, m_site);
    EXPECT_EQ(m_session.changedHostKey()->offered, m_server->offeredKey);
    EXPECT_EQ(m_session.changedHostKey()->known, *m_server->knownKey);
    m_session.clearError();
    EXPECT_FALSE(m_session.changedHostKey().has_value());
}

TEST_F(SessionSshTest, AQuestionOfTheEngineIsAnsweredThroughTheSession)
{
    // With the host key already remembered, the attempt gets past the key check and the passphrase
    // is the first thing asked for.
    m_server->remember(offeredFingerprint);
    m_server->encryptedKeyFile = m_site.identityFile;
    m_server->passphrase = QStringLiteral("open sesame");
    QList<QString> asked;
    // Connected before the attempt starts, because the question arrives while connect() below is
    // still waiting.
    QObject::connect(&m_session.credentialRequests(), &CredentialRequests::pendingRequestChanged,
        &m_session, [&] {
            const std::optional<CredentialRequest> request
                = m_session.credentialRequests().pendingRequest();
            // The signal reports a change of the pending request, which includes its going away,
            // so there may be nothing to answer.
            if (!request)
                return;
            const auto *passphrase = std::get_if<KeyPassphraseRequest>(&*request);
            // A failure here leaves the lambda, not the test, and the question then stays
            // unanswered.
            ASSERT_NE(passphrase, nullptr);
            // Recorded before answering, because the count picks the answer: at size 1 it is
            // "wrong", at size 2 the real passphrase.
            asked.append(passphrase->keyFile);
            // A wrong answer first: the key refuses it and the question comes again.
            m_session.credentialRequests().answer(
                {asked.size() == 1 ? QStringLiteral("wrong") : m_server->passphrase});
        });
    connect();
    ASSERT_TRUE(m_session.isConnected()) << m_session.errorText().toStdString();
    // Two entries show that the wrong answer led to one more question for the same file. The outer
    // parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(asked, (QList<QString> {m_site.identityFile, m_site.identityFile}));
}

TEST_F(SessionSshTest, DecliningAQuestionEndsTheAttemptQuietlyAndCancelFreesOneWaiting)
{
    m_server->remember(offeredFingerprint);
    m_server->encryptedKeyFile = m_site.identityFile;
    m_server->passphrase = QStringLiteral("x");
    // Declines each question as it comes up. The attempt must then end neither connected nor
    // connecting and with no error, since the user chose to stop.
    QObject::connect(&m_session.credentialRequests(), &CredentialRequests::pendingRequestChanged,
        &m_session, [&] {
            if (m_session.credentialRequests().hasPendingRequest())
                m_session.credentialRequests().decline();
        });
    connect();
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_FALSE(m_session.isConnecting());
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();

    // A question nobody answers: cancelling the attempt frees the engine's thread.
    QObject::disconnect(&m_session.credentialRequests(), nullptr, &m_session, nullptr);
    // The attempt is started but not waited for, so the test can act while the question is open.
    // The task is kept to wait for its end later.
    QCoro::Task<> attempt = m_session.connect(m_site, QString());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_session.credentialRequests().hasPendingRequest(); }));
    m_session.cancelConnect();
    // Checked with no event loop run in between: cancelConnect withdraws the question before it
    // returns.
    EXPECT_FALSE(m_session.credentialRequests().hasPendingRequest());
    // This returns only if the cancel released the attempt; the state is read once the attempt has
    // really ended.
    QCoro::waitFor(attempt);
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_FALSE(m_session.isConnecting());
}

// Over the real engine: an unknown key is offered, trusting it connects and writes it to
// Orvanta's own file only, and the next connect needs no trust.
TEST(SessionSftpEngine, TrustingAnUnknownKeyConnectsAndRemembersItInOrvantasOwnFile)
{
    SftpPeerProcess peer;
    ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
    ASSERT_TRUE(writeFile(peer.rootPath() + QStringLiteral("/notes.txt"), "hello"));
    const QString ownFile = peer.scratchPath() + QStringLiteral("/Orvanta/known_hosts");
    TransferManager transfers;
    SessionManager session(transfers);
    // The list to read names a path other than the peer's own known hosts file, so its key counts
    // as unknown on the first connect.
    session.setKnownHostsFiles(
        {QStringList {peer.scratchPath() + QStringLiteral("/none")}, ownFile});
    Site site;
    site.host = peer.host();
    site.port = peer.port();
    site.username = peer.user();
    site.protocol = RemoteProtocol::sftp;
    QCoro::waitFor(session.connect(site, peer.password()));
    ASSERT_TRUE(session.untrustedServer().has_value()) << session.errorText().toStdString();
    EXPECT_EQ(session.untrustedServer()->hostKey()->fingerprint, peer.hostKey().fingerprint);
    // Offering the key must not write it; the file may appear only after the fingerprint is passed
    // to connect.
    EXPECT_FALSE(QFile::exists(ownFile));

    session.clearError();
    QCoro::waitFor(session.connect(site, peer.password(), peer.hostKey().fingerprint));
    ASSERT_TRUE(session.isConnected()) << session.errorText().toStdString();
    ASSERT_EQ(session.entries().size(), 1);
    EXPECT_EQ(session.entries().first().name, QStringLiteral("notes.txt"));
    // The public key line is split at spaces and its second field taken: "type data comment" gives
    // "data". Searching for the key data alone leaves open how the file writes the host.
    EXPECT_TRUE(
        readFile(ownFile).contains(peer.hostKey().publicKeyLine.section(u' ', 1, 1).toUtf8()));

    session.disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.isConnected(); }));
    // No fingerprint this time, so success depends on the key written to the own file by the
    // connect before.
    QCoro::waitFor(session.connect(site, peer.password()));
    EXPECT_TRUE(session.isConnected()) << session.errorText().toStdString();
}

} // namespace
