/*
 * Checks that a transfer stays with the server the session was connected to when it was enqueued,
 * whatever the session does next. The fixture starts two FTP servers and connects the session to
 * the first; each test enqueues transfers, then disconnects or moves to the second server. The
 * session and the tests share one transfer manager, whose signal tells when the queue has moved.
 * Results are read from the servers' root folders and the local folder, not through the session.
 */
#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sessiontestsupport.h"
#include "session/sessionmanager.h"
#include "support/testfiles.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

class SessionTransfersTest : public testing::Test
{
protected:
    // In SetUp and not a constructor because ASSERT needs a function it can return from; a failure
    // here also keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_serverA.isRunning()) << m_serverA.startError().toStdString();
        ASSERT_TRUE(m_serverB.isRunning()) << m_serverB.startError().toStdString();
        ASSERT_TRUE(m_local.isValid());
        QCoro::waitFor(
            m_session.connect(siteFor(m_serverA, QStringLiteral("A")), m_serverA.password()));
        ASSERT_TRUE(m_session.isConnected()) << m_session.errorText().toStdString();
    }

    // Creates the local file and describes its upload to the server's root, so "one.bin" goes to
    // "/one.bin". The caller still has to enqueue it. The check is an EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    Transfer upload(const QString &name, const QByteArray &bytes)
    {
        EXPECT_TRUE(writeFile(m_local.filePath(name), bytes));
        return Transfer(
            QUrl::fromLocalFile(m_local.filePath(name)), u'/' + name, Transfer::Direction::upload);
    }

    void waitUntilAllFinished()
    {
        QSignalSpy changes(&m_transfers, &TransferManager::transfersChanged);
        // Anything neither queued nor transferring counts as finished, failures included, so a
        // failed transfer ends the wait and is reported with its error by the last loop.
        auto finished = [this] {
            for (const Transfer &transfer : m_transfers.transfers())
                if (transfer.status == Transfer::Status::queued
                    || transfer.status == Transfer::Status::transferring)
                    return false;
            return true;
        };
        // The 60 seconds start again with each change, so they limit how long the queue may stand
        // still and not how long it takes in all.
        while (!finished())
            ASSERT_TRUE(changes.wait(60000)) << "the queue stopped moving";
        for (const Transfer &transfer : m_transfers.transfers())
            EXPECT_EQ(transfer.status, Transfer::Status::completed)
                << transfer.error.value_or(QString()).toStdString();
    }

    FtpServerProcess m_serverA {FtpServerProcess::Kind::pyftpdlib};
    FtpServerProcess m_serverB {FtpServerProcess::Kind::pyftpdlib};
    QTemporaryDir m_local;
    TransferManager m_transfers;
    // The last member, so it is destroyed first, while the transfer manager and both servers still
    // exist.
    SessionManager m_session {m_transfers};
};

TEST_F(SessionTransfersTest, QueuedTransfersRunAfterADisconnectOnTheirOwnClient)
{
    m_transfers.enqueue(upload(QStringLiteral("one.bin"), QByteArray(300000, '1')));
    m_transfers.enqueue(upload(QStringLiteral("two.bin"), QByteArray(1000, '2')));
    // The spy is set up before the disconnect so that it can catch the notification.
    QSignalSpy cleared(&m_session, &SessionManager::isConnectedChanged);
    m_session.disconnect();

    waitUntilAllFinished();
    // The session may have disconnected while the queue was running. The first condition covers
    // that; waiting then would run into the timeout, as no further signal is due.
    ASSERT_TRUE(!m_session.isConnected() || cleared.wait(60000));

    // The client connected again by itself, to the same server, for the second upload.
    EXPECT_EQ(readFile(QDir(m_serverA.rootPath()).filePath(QStringLiteral("one.bin"))),
        QByteArray(300000, '1'));
    EXPECT_EQ(readFile(QDir(m_serverA.rootPath()).filePath(QStringLiteral("two.bin"))),
        QByteArray(1000, '2'));
    EXPECT_FALSE(m_session.isConnected());
}

TEST_F(SessionTransfersTest, ConnectingToAnotherServerLeavesQueuedTransfersOnTheirServer)
{
    // Both servers hold the same path with different bytes, so the content of the download tells
    // which server it came from.
    writeServerFile(m_serverA, QStringLiteral("same.bin"), QByteArray(70000, 'A'));
    writeServerFile(m_serverB, QStringLiteral("same.bin"), QByteArray(70000, 'B'));
    m_transfers.enqueue(upload(QStringLiteral("first.bin"), QByteArray(300000, 'f')));
    m_transfers.enqueue(upload(QStringLiteral("second.bin"), QByteArray(1000, 's')));
    m_transfers.enqueue(Transfer(QUrl::fromLocalFile(m_local.filePath(QStringLiteral("same.bin"))),
        QStringLiteral("/same.bin"), Transfer::Direction::download));

    const Site siteB = siteFor(m_serverB, QStringLiteral("B"));
    QCoro::waitFor(m_session.connect(siteB, m_serverB.password()));
    // The session must be on B before the next enqueue, as its connection at that moment decides
    // where a transfer goes.
    ASSERT_EQ(m_session.currentSite(), siteB);
    // Enqueued now, this one belongs to B.
    m_transfers.enqueue(upload(QStringLiteral("for-b.bin"), QByteArray(10, 'b')));
    waitUntilAllFinished();

    // Each upload is looked for on both servers, since finding it on A alone would not rule out a
    // second copy on B.
    for (const QString &name : {QStringLiteral("first.bin"), QStringLiteral("second.bin")}) {
        EXPECT_TRUE(serverHas(m_serverA, name)) << name.toStdString();
        EXPECT_FALSE(serverHas(m_serverB, name)) << name.toStdString();
    }
    // 'A' bytes show that the download, though still to be finished when the session moved, read
    // from the first server.
    EXPECT_EQ(readFile(m_local.filePath(QStringLiteral("same.bin"))), QByteArray(70000, 'A'));
    EXPECT_TRUE(serverHas(m_serverB, QStringLiteral("for-b.bin")));
    EXPECT_FALSE(serverHas(m_serverA, QStringLiteral("for-b.bin")));
}

} // namespace
