// Shutting the engine down is for good, so it has a process of its own.
#include <chrono>
#include <semaphore>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "support/ftpfuturewait.h"
#include "support/ftpscriptedclient.h"
#include "support/scriptedftppeer.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

TEST(FTPClientShutDown, ReleasesTheBlockedCallAndRunsNothingQueuedBehindIt)
{
    std::binary_semaphore arrived(0);
    std::binary_semaphore finished(0);
    ScriptedFtpPeer stalling([&](ScriptedFtpConnection &conn) {
        conn.login();
        conn.readCommand();
        arrived.release();
        // Never answer; wait until the test has seen the call return.
        finished.try_acquire_for(20s);
    });
    ScriptedFtpPeer other([](ScriptedFtpConnection &conn) {
        conn.login();
        conn.serveUntilClosed();
    });
    const auto blockedClient = clientOf(stalling, 20000ms);
    const auto otherClient = clientOf(other, 20000ms);
    QFuture<void> blocked = blockedClient->changeDirectory(QStringLiteral("/never"));
    ASSERT_TRUE(arrived.try_acquire_for(20s));
    QFuture<void> queued = blockedClient->changeDirectory(QStringLiteral("/later"));

    FTPClient::shutDown();

    const std::optional<FTPError> blockedError = ftpErrorOf(blocked);
    finished.release();
    ASSERT_TRUE(blockedError);
    EXPECT_EQ(blockedError->errorCase(), FTPError::Case::notConnected);
    const std::optional<FTPError> queuedError = ftpErrorOf(queued);
    ASSERT_TRUE(queuedError);
    EXPECT_EQ(queuedError->errorCase(), FTPError::Case::notConnected);
    EXPECT_EQ(stalling.commands(0), afterLogin({"CWD /never"}));

    // Work asked for after the shut-down, on any client, does not reach the network.
    const std::optional<FTPError> lateError = ftpErrorOf(otherClient->connect());
    ASSERT_TRUE(lateError);
    EXPECT_EQ(lateError->errorCase(), FTPError::Case::notConnected);
    EXPECT_EQ(other.connectionCount(), 0);
}

} // namespace
