// The session model while the server stalls and then hangs up: the main thread keeps
// running jobs, the failure lands as a readable error, and no descriptor stays open.
#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <QCoroTask>

#include "ftp/ftpclient.h"
#include "session/sessionmanager.h"
#include "sites/site.h"
#include "support/ftpfuturewait.h"
#include "support/gate.h"
#include "support/scriptedftppeer.h"
#include "support/testfiles.h"
#include "transfers/transfermanager.h"

namespace {

using namespace std::chrono_literals;
using Orvanta::SessionManager;
using Orvanta::TransferManager;
using Orvanta::Testing::Gate;
using Orvanta::Testing::openFileDescriptors;
using Orvanta::Testing::ScriptedFtpConnection;
using Orvanta::Testing::ScriptedFtpPeer;

// Turns the main event loop until the condition holds or 20 seconds have passed.
template<typename Condition> bool spinUntil(Condition condition)
{
    const QDeadlineTimer deadline(20s);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checks once more, so that a condition met during the last turn of the loop still counts even
    // though the time is up.
    return condition();
}

// How far the server gets before it goes quiet: it sends no greeting at all, it reads the folder
// change but doesn't answer it, or it breaks off in the middle of a listing.
enum class StallPoint { greeting, changeDirectory, listingData };

struct Stall
{
    const char *name;
    StallPoint point;
    // True only for the stall in the listing data, where the login and the folder change were
    // already answered and only the listing fails.
    bool connectedAfterwards;
};

class SessionUnderStall : public ::testing::TestWithParam<Stall>
{
protected:
    // The I/O queue starts its thread on first use; start it before any descriptor count.
    static void SetUpTestSuite()
    {
        // A complete connection to a throwaway server starts that thread. Without it, the first
        // test's baseline would be too low and descriptors that stay open for good would look like
        // a leak.
        ScriptedFtpPeer peer([](ScriptedFtpConnection &connection) {
            connection.login();
            connection.serveUntilClosed();
        });
        auto client = Orvanta::FTPClient::create(peer.host(), peer.port(), {}, {});
        ASSERT_FALSE(Orvanta::Testing::ftpErrorOf(client->connect()));
        ASSERT_FALSE(Orvanta::Testing::ftpErrorOf(client->disconnect()));
        ASSERT_TRUE(peer.waitForHandled(1));
    }
};

// The server goes quiet at the given point until the test lets it hang up.
TEST_P(SessionUnderStall, StaysResponsiveAndEndsWithAnError)
{
    const Stall stall = GetParam();
    // The script uses both gates by reference, so they are declared before the peer and destroyed
    // after it.
    Gate stalled;
    Gate release;
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
        if (stall.point != StallPoint::greeting) {
            connection.login();
            connection.readCommand(); // CWD /
        }
        // Answers everything up to the transfer, then sends part of one listing line without its
        // line ending, so the client is left waiting for the rest.
        if (stall.point == StallPoint::listingData) {
            connection.reply("250 Here");
            connection.answerFeatureRequest();
            connection.readCommand();
            connection.reply(connection.openPassive());
            connection.readCommand();
            connection.acceptData();
            connection.reply("150 Here it comes");
            connection.sendData("-rw-r--r--   1 owner    group    42 Mar  7  2024 half");
        }
        // Tells the test that the stall has begun, then holds the connection open. Once released,
        // the script ends and the server hangs up.
        stalled.open();
        release.wait();
    });
    // Taken once the peer is listening, so its own socket is part of the baseline, and before the
    // models exist.
    const int baseline = openFileDescriptors();
    {
        // The inner block destroys both models before the last count. The session refers to the
        // transfers, so it is declared second and goes first.
        TransferManager transfers;
        SessionManager session(transfers);
        Orvanta::Site site;
        site.name = QStringLiteral("Stalling");
        site.host = peer.host();
        site.port = peer.port();
        site.security = Orvanta::ConnectionSecurity::plain;
        session.connect(site, QString());

        ASSERT_TRUE(spinUntil([&] { return stalled.isOpen(); }));
        bool ran = false;
        bool loadingWhenRan = false;
        // A queued call runs only when the main loop turns, even though it is posted from the main
        // thread. It therefore shows that the loop isn't blocked while the server is silent, and
        // it notes the connecting state at that moment, before the failure changes it.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                ran = true;
                loadingWhenRan = session.isConnecting();
            },
            Qt::QueuedConnection);
        const bool jobRan = spinUntil([&] { return ran; });
        // Comes before the assertion on the job: a failing ASSERT returns from the test, and the
        // script would then still be waiting at the gate.
        release.open();
        ASSERT_TRUE(jobRan);
        EXPECT_TRUE(loadingWhenRan) << "the operation was still under way";

        // Waits for both flags, since the failure may hit either the connecting or the loading of
        // the listing.
        ASSERT_TRUE(spinUntil([&] { return !session.isConnecting() && !session.isLoading(); }));
        EXPECT_TRUE(session.hasError());
        EXPECT_TRUE(session.errorText().endsWith(QStringLiteral(": Not connected to the server.")))
            << session.errorText().toStdString();
        EXPECT_EQ(session.isConnected(), stall.connectedAfterwards);

        session.disconnect();
        ASSERT_TRUE(peer.waitForHandled(1));
        // Keeps turning the loop because the closing may finish only after disconnect() has
        // returned.
        EXPECT_TRUE(spinUntil([&] { return openFileDescriptors() == baseline; }))
            << openFileDescriptors() << " open, " << baseline << " before";
    }
    EXPECT_EQ(openFileDescriptors(), baseline) << "after the models were released";
}

// A server that accepts and never greets: cancelling the connect cuts the connection at
// once (long before the engine's own timeout), leaving nothing open and no error.
TEST_F(SessionUnderStall, ACancelledConnectCutsTheConnection)
{
    // Written by the peer's script and read by the test, which run on different threads.
    std::atomic<bool> closedByClient = false;
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
        closedByClient = connection.waitForClientClose();
    });
    const int baseline = openFileDescriptors();
    TransferManager transfers;
    SessionManager session(transfers);
    Orvanta::Site site;
    site.name = QStringLiteral("Silent");
    site.host = peer.host();
    site.port = peer.port();
    site.security = Orvanta::ConnectionSecurity::plain;
    // The task is kept so that it can be run to its end after the cancelling.
    auto attempt = session.connect(site, QString());
    ASSERT_TRUE(session.isConnecting());
    // The server must have accepted the connection first, or there would be nothing to cut.
    ASSERT_TRUE(spinUntil([&] { return peer.connectionCount() == 1; }));

    session.cancelConnect();
    // The state changes within cancelConnect() itself; the event loop hasn't turned since.
    EXPECT_FALSE(session.isConnecting());
    EXPECT_EQ(session.connectingSite(), std::nullopt);
    // Waits for the script to end, so the flag it sets has its final value when it is read below.
    ASSERT_TRUE(peer.waitForHandled(1));
    EXPECT_TRUE(closedByClient) << "the client never closed the connection";
    // The cancelled attempt has to finish before the checks for an error, because it could still
    // report one while winding up.
    QCoro::waitFor(std::move(attempt));
    EXPECT_FALSE(session.hasError()) << session.errorText().toStdString();
    EXPECT_FALSE(session.isConnected());
    EXPECT_TRUE(spinUntil([&] { return openFileDescriptors() == baseline; }))
        << openFileDescriptors() << " open, " << baseline << " before";
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionUnderStall,
    ::testing::Values(Stall {"Greeting", StallPoint::greeting, false},
        Stall {"ChangeDirectory", StallPoint::changeDirectory, false},
        Stall {"ListingData", StallPoint::listingData, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
