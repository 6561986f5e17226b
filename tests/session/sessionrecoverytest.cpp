// The session manager on its own: a connection the server closed, uploads that land in the
// folder shown, browsing while a transfer runs, and the connecting state.
#include <chrono>
#include <optional>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sessiontestsupport.h"
#include "session/sessionmanager.h"
#include "support/ftpscriptedclient.h"
#include "support/scriptedftppeer.h"
#include "support/testfiles.h"
#include "support/throttlingproxy.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

// Tests the condition first, so it returns at once if it already holds, and then again after each
// signal. The 20 seconds apply to each wait and not to the whole. A condition that comes true
// without this signal goes unnoticed until the signal is next sent.
template<typename Condition> bool waitFor(QObject *sender, const char *signal, Condition condition)
{
    QSignalSpy spy(sender, signal);
    while (!condition())
        if (!spy.wait(20000))
            return false;
    return true;
}

Site siteOf(const ScriptedFtpPeer &peer)
{
    Site site;
    site.name = QStringLiteral("Scripted");
    site.host = peer.host();
    site.port = peer.port();
    site.username = QStringLiteral("user");
    // Set explicitly, because a new site asks for TLS and would be refused by a peer that answers
    // in plain FTP.
    site.security = ConnectionSecurity::plain;
    return site;
}

// Answers like a server that keeps a current folder: CWD, FEAT, PASV and LIST (one file named
// after the connection and the folder). The first connection says 421 and hangs up after
// its first listing, once the test lets it.
void serveUntilIdleTimeout(ScriptedFtpConnection &conn, std::binary_semaphore &hangUp)
{
    conn.login();
    QByteArray folder = "/";
    bool listed = false;
    while (const std::optional<QByteArray> command = conn.readCommand()) {
        if (command->startsWith("CWD ")) {
            // Cuts off the four characters of "CWD ", so "CWD /pub" leaves "/pub".
            folder = command->mid(4);
            conn.reply("250 OK");
        } else if (*command == "FEAT") {
            // Without machine listings on offer, the client falls back to LIST, the only listing
            // command this script answers.
            conn.answerFeatures(ScriptedFtpConnection::withoutMachineListing);
        } else if (*command == "PASV") {
            conn.reply(conn.openPassive());
        } else if (command->startsWith("LIST")) {
            conn.reply("150 Here");
            if (conn.acceptData()) {
                // The name shows which connection served the listing and for which folder: the
                // second connection (index 1) in "/pub" gives "c1_pub".
                const QByteArray name
                    = "c" + QByteArray::number(conn.index()) + folder.replace('/', '_');
                conn.sendData("-rw-r--r-- 1 o g 3 Jan 05 2020 " + name + "\r\n");
                conn.closeData();
            }
            conn.reply("226 Done");
            listed = true;
        } else if (*command == "QUIT") {
            conn.reply("221 Bye");
            return;
        } else {
            conn.reply("502 Not here");
        }
        // Applies to the first connection only. Later ones go on answering until QUIT, so a
        // reconnect finds a server that works.
        if (conn.index() == 0 && listed) {
            // The test decides when the loss happens. The limit of 20 seconds keeps the script
            // from waiting forever if the test fails before it releases the semaphore.
            hangUp.try_acquire_for(20s);
            conn.reply("421 Timeout.");
            return;
        }
    }
}

struct ReconnectCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    /// The periodic check notices the loss before the next action (else the action does).
    bool noticedFirst;
};

class SessionReconnectTest : public testing::TestWithParam<ReconnectCase>
{
};

TEST_P(SessionReconnectTest, TheNextActionConnectsAgainReturnsToTheFolderAndRuns)
{
    // Declared before the peer, whose script holds a reference to it, so it is destroyed after the
    // peer.
    std::binary_semaphore hangUp(0);
    ScriptedFtpPeer peer(
        [&hangUp](ScriptedFtpConnection &conn) { serveUntilIdleTimeout(conn, hangUp); });
    TransferManager transfers;
    SessionManager session(transfers);
    // At 10 ms the check finds the loss almost at once. At one hour it cannot run during the test,
    // and the navigation is left to find the loss itself.
    session.setConnectionCheckInterval(GetParam().noticedFirst ? 10ms : 1h);
    QCoro::waitFor(session.connect(siteOf(peer), QStringLiteral("secret")));
    ASSERT_TRUE(session.isConnected()) << session.errorText().toStdString();
    ASSERT_EQ(session.entries().size(), 1);
    EXPECT_FALSE(session.isConnectionLost());
    hangUp.release();
    // Waits until the first connection's script has ended, so the server has hung up before the
    // next action is tried.
    ASSERT_TRUE(peer.waitForHandled(1));

    if (GetParam().noticedFirst) {
        ASSERT_TRUE(waitFor(&session, SIGNAL(isConnectionLostChanged()),
            [&] { return session.isConnectionLost(); }));
        // A lost connection still counts as connected. The session keeps its state, and the next
        // action restores the connection.
        EXPECT_TRUE(session.isConnected());
    }
    QCoro::waitFor(session.navigate(QStringLiteral("/pub")));

    EXPECT_FALSE(session.hasError()) << session.errorText().toStdString();
    EXPECT_FALSE(session.isConnectionLost());
    EXPECT_EQ(session.currentPath(), QStringLiteral("/pub"));
    ASSERT_EQ(session.entries().size(), 1);
    // Index 1 proves the listing came over the second connection, and "_pub" that the navigation
    // itself was carried out after the reconnect.
    EXPECT_EQ(session.entries()[0].name, QStringLiteral("c1_pub"));
    session.disconnect();
    ASSERT_TRUE(
        waitFor(&session, SIGNAL(isConnectedChanged()), [&] { return !session.isConnected(); }));
    ASSERT_TRUE(peer.waitForHandled(2));
    // There is no QUIT here because the server ended this connection. On the second one, "CWD /"
    // goes back to the folder that was shown, and "CWD /pub" is the navigation that had to wait
    // for it.
    EXPECT_EQ(peer.commands(0), afterLogin({"CWD /", "FEAT", "PASV", "LIST"}));
    EXPECT_EQ(peer.commands(1), afterLogin({"CWD /", "CWD /pub", "FEAT", "PASV", "LIST", "QUIT"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionReconnectTest,
    testing::Values(
        ReconnectCase {"NoticedByTheCheck", true}, ReconnectCase {"FoundByTheAction", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SessionReconnect, AFailedReconnectShowsItsErrorAsBefore)
{
    std::binary_semaphore hangUp(0);
    ScriptedFtpPeer peer([&hangUp](ScriptedFtpConnection &conn) {
        // The first connection works and then times out; each later one is greeted and then
        // refused with 530, so reconnecting fails at the login.
        if (conn.index() == 0) {
            serveUntilIdleTimeout(conn, hangUp);
            return;
        }
        conn.reply("220 Hello");
        conn.answer("530 No more logins");
    });
    TransferManager transfers;
    SessionManager session(transfers);
    session.setConnectionCheckInterval(1h);
    QCoro::waitFor(session.connect(siteOf(peer), QStringLiteral("secret")));
    ASSERT_TRUE(session.isConnected());
    hangUp.release();
    ASSERT_TRUE(peer.waitForHandled(1));

    // The check is set to an hour, so this refresh is what finds the loss. The error names the
    // refresh the user asked for and then the reason the reconnect failed.
    QCoro::waitFor(session.refresh());
    EXPECT_EQ(session.errorText(),
        QStringLiteral("Could not list the folder /: Authentication failed: 530 No more logins"));
    // The failed attempt does not turn the loss into a disconnect.
    EXPECT_TRUE(session.isConnectionLost());
    ASSERT_TRUE(peer.waitForHandled(2));
    EXPECT_EQ(peer.connectionCount(), 2) << "one attempt to reconnect, not more";
}

// Puts a proxy between the session and a live server. A test can hold back a transfer's data there
// and count the commands that passed through.
class SessionWithTransfersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        ASSERT_TRUE(QDir(m_server.rootPath()).mkdir(QStringLiteral("pub")));
        Site site = siteFor(m_server, QStringLiteral("Real"));
        site.host = m_proxy.host();
        site.port = m_proxy.port();
        QCoro::waitFor(m_session.connect(site, m_server.password()));
        ASSERT_TRUE(m_session.isConnected()) << m_session.errorText().toStdString();
    }

    // Creates a local file of the given size and describes its upload; the caller still has to
    // enqueue it. It returns a value, so a failed write is recorded with EXPECT and the test goes
    // on.
    Transfer upload(const QString &name, const QString &remotePath, qint64 size)
    {
        EXPECT_TRUE(writeFile(m_local.filePath(name), QByteArray(size, 'u')));
        return Transfer(
            QUrl::fromLocalFile(m_local.filePath(name)), remotePath, Transfer::Direction::upload);
    }

    // The proxy needs the server's address, and the session needs the transfer manager, so the
    // order of these members has to stay.
    FtpServerProcess m_server {FtpServerProcess::Kind::pyftpdlib};
    ThrottlingProxy m_proxy {m_server.host(), m_server.port()};
    QTemporaryDir m_local;
    TransferManager m_transfers;
    SessionManager m_session {m_transfers};
};

TEST_F(SessionWithTransfersTest, BrowsingNeverWaitsBehindARunningTransfer)
{
    writeServerFile(m_server, QStringLiteral("pub/inside.txt"), "x");
    writeServerFile(m_server, QStringLiteral("big.bin"), QByteArray(4000000, 'b'));
    // The session's control connection came first; the transfer's is the next one, and
    // only its data is held.
    m_proxy.limitData(200000, ThrottlingProxy::WhenSpent::hold, 1);
    m_transfers.enqueue(Transfer(QUrl::fromLocalFile(m_local.filePath(QStringLiteral("big.bin"))),
        QStringLiteral("/big.bin"), Transfer::Direction::download));
    // From here on the download is stuck: 200,000 of its 4,000,000 bytes are through and the rest
    // is held back.
    ASSERT_TRUE(m_proxy.waitUntilSpent());

    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub")));
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    EXPECT_EQ(namesOf(m_session.entries()), QSet<QString> {QStringLiteral("inside.txt")});
    // Still unfinished, so the navigation was completed during the transfer and not after it.
    EXPECT_EQ(m_transfers.transferAt(0).status, Transfer::Status::transferring);

    // Lets the held data go; without this the download could not complete.
    m_proxy.unlimit();
    ASSERT_TRUE(waitFor(&m_transfers, SIGNAL(transfersChanged()),
        [&] { return m_transfers.transferAt(0).isFinished(); }));
    EXPECT_EQ(m_transfers.transferAt(0).status, Transfer::Status::completed);
}

TEST_F(SessionWithTransfersTest, UploadsIntoTheFolderShownRefreshItOncePerBatch)
{
    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub")));
    int listings = 0;
    // Connected after the navigation, so the counter starts at zero for the uploads.
    QObject::connect(&m_session, &SessionManager::entriesChanged, &m_session, [&] { ++listings; });
    for (int i = 0; i < 3; ++i)
        m_transfers.enqueue(
            upload(QStringLiteral("u%1.bin").arg(i), QStringLiteral("/pub/u%1.bin").arg(i), 1000));
    // Into another folder: no refresh of this one.
    m_transfers.enqueue(upload(QStringLiteral("root.bin"), QStringLiteral("/root.bin"), 1000));

    // The listing must hold all three names, so a refresh that came after the first upload alone
    // would not end this wait.
    ASSERT_TRUE(waitFor(&m_session, SIGNAL(entriesChanged()),
        [&] { return namesOf(m_session.entries()).size() == 3; }));
    // Also waits for root.bin, which may finish after the refresh. A second refresh caused by it
    // would then be counted below.
    ASSERT_TRUE(waitFor(
        &m_transfers, SIGNAL(transfersChanged()), [&] { return m_transfers.activeCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(namesOf(m_session.entries()),
        (QSet<QString> {
            QStringLiteral("u0.bin"), QStringLiteral("u1.bin"), QStringLiteral("u2.bin")}));
    EXPECT_EQ(listings, 1);
    // pyftpdlib lists with MLSD.
    EXPECT_EQ(m_proxy.commands().count("MLSD"), 3)
        << "the connect's, the navigation's, the batch's";
}

TEST_F(SessionWithTransfersTest, ConnectingToAnotherSiteShowsItIsConnecting)
{
    // Collects each value as it is announced, so a repeated or missing change shows up in the
    // list.
    QList<bool> connecting;
    std::optional<Site> namedWhileConnecting;
    // Seen as it changes: on loopback the whole attempt may be over before connect() returns.
    QObject::connect(&m_session, &SessionManager::isConnectingChanged, &m_session, [&] {
        connecting.append(m_session.isConnecting());
        if (m_session.isConnecting())
            namedWhileConnecting = m_session.connectingSite();
    });
    // A different site from the one SetUp connected to: it leads straight to the server and not
    // through the proxy.
    const Site again = siteFor(m_server, QStringLiteral("Again"));
    QCoro::waitFor(m_session.connect(again, m_server.password()));
    EXPECT_EQ(connecting, (QList<bool> {true, false}));
    EXPECT_EQ(namedWhileConnecting, again);
    EXPECT_FALSE(m_session.isConnecting());
    // The name of the site being connected to is available only during the attempt; afterwards
    // currentSite takes over.
    EXPECT_EQ(m_session.connectingSite(), std::nullopt);
    EXPECT_EQ(m_session.currentSite(), again);

    // A failed attempt leaves the working connection as it was, and it still browses.
    Site nowhere = again;
    // Relies on nothing listening on port 1 of this host, so that the attempt fails.
    nowhere.port = 1;
    QCoro::waitFor(m_session.connect(nowhere, QString()));
    EXPECT_FALSE(m_session.isConnecting());
    EXPECT_TRUE(m_session.hasError());
    EXPECT_TRUE(m_session.isConnected());
    EXPECT_EQ(m_session.currentSite(), again);
    // Proves that the kept connection still answers, beyond the state merely saying so.
    QCoro::waitFor(m_session.refresh());
    EXPECT_FALSE(m_session.entries().isEmpty());
}

} // namespace
