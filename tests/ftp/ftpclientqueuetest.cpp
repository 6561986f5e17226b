/*
 * Checks the order in which FTP operations run, when a client opens or drops its connection, and
 * how long it lives. Each test scripts a server in a lambda or through loggingServer(), starts
 * operations that return futures, and waits for them with ftpErrorOf() or failureOf() before it
 * compares what the peer received. Where an operation must be caught in flight, two semaphores
 * hold the server: arrived tells the test that a command has come, and gate lets the server answer
 * it. Log, semaphores and peer are declared in that order, because the peer's handler refers to
 * the others.
 */
#include <chrono>
#include <memory>
#include <mutex>
#include <semaphore>

#include <csignal>
#include <pthread.h>

#include <QDeadlineTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "support/ftpfuturewait.h"
#include "support/qtprinters.h"
#include "support/ftpscriptedclient.h"
#include "support/scriptedftppeer.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

using Lines = QList<QByteArray>;
// Commands as they reach any of several peers, in the order they arrive.
class ArrivalLog
{
public:
    void add(const QString &entry)
    {
        // The handlers run on other threads than the test, and two peers may add at once, so both
        // methods take this lock.
        const std::lock_guard lock(m_mutex);
        m_entries.append(entry);
    }
    QStringList entries() const
    {
        const std::lock_guard lock(m_mutex);
        // The copy is made before the lock is released, so the caller's list does not change when
        // further commands arrive.
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_entries;
};

// Logs in, then answers every command 250 and logs it under the peer's name; the first
// command waits for the gate after telling the test it has arrived.
ScriptedFtpPeer::Handler loggingServer(ArrivalLog &log, const QString &name,
    std::binary_semaphore *arrived = nullptr, std::binary_semaphore *gate = nullptr)
{
    // The name is copied, but the log is held by reference and the semaphores by pointer, so they
    // must outlive the peer.
    return [&log, name, arrived, gate](ScriptedFtpConnection &conn) {
        // Commands taken by login() never reach the loop below, which is why the expected log
        // holds no USER, PASS or TYPE.
        conn.login();
        bool first = true;
        while (const std::optional<QByteArray> command = conn.readCommand()) {
            // The entry is written before the reply goes out, so a finished future implies that
            // its command is already in the log.
            log.add(name + u' ' + QString::fromUtf8(*command));
            if (*command == "QUIT") {
                conn.reply("221 Bye");
                return;
            }
            // Only arrived is tested for null, so a caller that passes it must pass gate as well.
            if (first && arrived) {
                arrived->release();
                // The wait is bounded so that a test that fails before opening the gate does not
                // block the server for good; the command is answered either way.
                gate->try_acquire_for(20s);
            }
            first = false;
            conn.reply("250 OK");
        }
    };
}

TEST(FTPClientQueue, EachClientKeepsItsOrderWhileOtherClientsRunAlongside)
{
    ArrivalLog log;
    std::binary_semaphore arrived(0);
    std::binary_semaphore gate(0);
    ScriptedFtpPeer peerA(loggingServer(log, QStringLiteral("A"), &arrived, &gate));
    ScriptedFtpPeer peerB(loggingServer(log, QStringLiteral("B")));
    const auto a = clientOf(peerA);
    const auto b = clientOf(peerB);

    QFuture<void> a1 = a->changeDirectory(QStringLiteral("/1"));
    // From here on A's first command is known to be at its server, so "A CWD /1" is the first log
    // entry and a2 is really queued behind a running operation.
    ASSERT_TRUE(arrived.try_acquire_for(20s));
    QFuture<void> a2 = a->changeDirectory(QStringLiteral("/3"));
    QFuture<void> b1 = b->changeDirectory(QStringLiteral("/2"));
    QFuture<void> b2 = b->changeDirectory(QStringLiteral("/4"));
    // While A's first operation waits on its server, B's run to the end; A's second waits.
    EXPECT_FALSE(ftpErrorOf(b1));
    EXPECT_FALSE(ftpErrorOf(b2));
    // These two checks do not depend on timing: the server has not answered /1 yet, so a1 cannot
    // end, and a2 must wait for it.
    EXPECT_FALSE(a1.isFinished());
    EXPECT_FALSE(a2.isFinished());
    gate.release();

    EXPECT_FALSE(ftpErrorOf(a1));
    EXPECT_FALSE(ftpErrorOf(a2));
    // "/3" was called before "/2" and "/4" but comes last, since order is kept within one client
    // and not across clients.
    EXPECT_EQ(log.entries(),
        (QStringList {QStringLiteral("A CWD /1"), QStringLiteral("B CWD /2"),
            QStringLiteral("B CWD /4"), QStringLiteral("A CWD /3")}));
}

TEST(FTPClientQueue, ASiblingHasItsOwnConnectionToTheSameServer)
{
    ArrivalLog log;
    ScriptedFtpPeer peer(loggingServer(log, QStringLiteral("S")));
    const auto main = clientOf(peer);
    const auto sibling = main->sibling();
    EXPECT_EQ(sibling->configuration().host, main->configuration().host);
    EXPECT_EQ(sibling->configuration().port, main->configuration().port);
    EXPECT_EQ(peer.connectionCount(), 0) << "a sibling does no network work";

    // The sibling goes first and so gets connection 0, which shows that it does not borrow a
    // session from the client it came from.
    EXPECT_FALSE(ftpErrorOf(sibling->changeDirectory(QStringLiteral("/slow"))));
    EXPECT_FALSE(ftpErrorOf(sibling->disconnect()));
    EXPECT_FALSE(ftpErrorOf(main->changeDirectory(QStringLiteral("/fast"))));
    ftpErrorOf(main->disconnect());
    ASSERT_TRUE(peer.waitForHandled(2));
    EXPECT_EQ(peer.commands(0), afterLogin({"CWD /slow", "QUIT"}));
    EXPECT_EQ(peer.commands(1), afterLogin({"CWD /fast", "QUIT"}));
}

TEST(FTPClientQueue, ConnectsOnDemandAndOnlyOnce)
{
    ScriptedFtpPeer peer([](ScriptedFtpConnection &conn) {
        conn.login();
        conn.serveListing("-rw-r--r-- 1 o g 3 Jan 05 2020 only.txt\r\n");
        conn.serveUntilClosed();
    });
    const auto client = clientOf(peer);
    EXPECT_EQ(peer.connectionCount(), 0) << "creating a client does no network work";
    // No connect() comes before this call, so list() itself has to open the session and log in.
    QFuture<QList<RemoteEntry>> listing = client->list();
    ASSERT_FALSE(failureOf(listing));
    ASSERT_EQ(listing.result().size(), 1);
    EXPECT_EQ(listing.result()[0].name, QStringLiteral("only.txt"));
    // On an open session connect() succeeds without a second login, and further down the second
    // disconnect() succeeds without a second QUIT.
    EXPECT_FALSE(ftpErrorOf(client->connect()));
    EXPECT_FALSE(ftpErrorOf(client->connect()));
    EXPECT_FALSE(ftpErrorOf(client->disconnect()));
    EXPECT_FALSE(ftpErrorOf(client->disconnect()));
    ASSERT_TRUE(peer.waitForHandled(1));
    EXPECT_EQ(peer.connectionCount(), 1);
    EXPECT_EQ(peer.commands(0), afterLogin({"FEAT", "PASV", "LIST", "QUIT"}));
}

TEST(FTPClientQueue, DisconnectOfANeverConnectedClientSendsNothing)
{
    ScriptedFtpPeer peer([](ScriptedFtpConnection &conn) { conn.login(); });
    const auto client = clientOf(peer);
    EXPECT_FALSE(ftpErrorOf(client->disconnect()));
    EXPECT_EQ(peer.connectionCount(), 0);
}

TEST(FTPClientQueue, EveryOperationAfterDisconnectConnectsAfresh)
{
    ArrivalLog log;
    ScriptedFtpPeer peer(loggingServer(log, QStringLiteral("S")));
    const auto client = clientOf(peer);
    EXPECT_FALSE(ftpErrorOf(client->connect()));
    // Queued behind the disconnect: it must start a new session with the same parameters.
    QFuture<void> disconnected = client->disconnect();
    QFuture<void> afterwards = client->changeDirectory(QStringLiteral("/again"));
    EXPECT_FALSE(ftpErrorOf(disconnected));
    EXPECT_FALSE(ftpErrorOf(afterwards));
    EXPECT_FALSE(ftpErrorOf(client->disconnect()));
    ASSERT_TRUE(peer.waitForHandled(2));
    // The CWD must be missing here: sent on the old session, it would stand before or after this
    // QUIT.
    EXPECT_EQ(peer.commands(0), afterLogin({"QUIT"}));
    EXPECT_EQ(peer.commands(1), afterLogin({"CWD /again", "QUIT"}));
}

TEST(FTPClientQueue, FailedLoginLeavesTheClientIdle)
{
    ScriptedFtpPeer peer([](ScriptedFtpConnection &conn) {
        conn.reply("220 Hi");
        conn.answer("331 Password");
        // Both connections get as far as the password; only the first is refused, so the next
        // operation has to log in anew.
        if (conn.index() == 0) {
            conn.answer("530 Login incorrect.");
            // Holds the connection open until the client acts; the expected commands show that it
            // sends nothing after the refused PASS.
            conn.readCommand();
            return;
        }
        conn.answer("230 In");
        conn.answer("200 Binary");
        conn.answer("250 OK");
        conn.serveUntilClosed();
    });
    const auto client = clientOf(peer);
    const std::optional<FTPError> error = ftpErrorOf(client->connect());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), FTPError::Case::authenticationFailed);
    EXPECT_EQ(error->message(), QStringLiteral("530 Login incorrect."));
    EXPECT_FALSE(ftpErrorOf(client->changeDirectory(QStringLiteral("/"))));
    EXPECT_FALSE(ftpErrorOf(client->disconnect()));
    ASSERT_TRUE(peer.waitForHandled(2));
    EXPECT_EQ(peer.commands(0), (Lines {"USER user", "PASS secret"}));
    EXPECT_EQ(peer.commands(1), afterLogin({"CWD /", "QUIT"}));
}

TEST(FTPClientQueue, ReleasingEveryReferenceWhileABodyWaitsIsSafe)
{
    ArrivalLog log;
    std::binary_semaphore arrived(0);
    std::binary_semaphore gate(0);
    ScriptedFtpPeer peer(loggingServer(log, QStringLiteral("A"), &arrived, &gate));
    std::weak_ptr<FTPClient> watcher;
    QFuture<void> blocking;
    QFuture<void> queued;
    {
        auto client = clientOf(peer);
        watcher = client;
        blocking = client->changeDirectory(QStringLiteral("/busy"));
        ASSERT_TRUE(arrived.try_acquire_for(20s));
        queued = client->changeDirectory(QStringLiteral("/queued"));
    }
    // The gate is still closed, so /queued cannot have run, and the test's own shared pointer is
    // already gone.
    EXPECT_FALSE(watcher.expired()) << "the queued body keeps its client alive";
    gate.release();
    EXPECT_FALSE(ftpErrorOf(blocking));
    EXPECT_FALSE(ftpErrorOf(queued));

    // The last reference goes with the finished body; its session then says goodbye.
    const QDeadlineTimer deadline(20s);
    // A future can finish a moment before its body lets go of the client, so the test polls for up
    // to 20 s instead of checking once.
    while (!watcher.expired() && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    EXPECT_TRUE(watcher.expired());
    ASSERT_TRUE(peer.waitForHandled(1));
    // Nobody called disconnect(): this QUIT comes from the client's own end.
    EXPECT_EQ(peer.commands(0), afterLogin({"CWD /busy", "CWD /queued", "QUIT"}));
}

TEST(FTPClientQueue, ProgressRunsOnTheQueueAndTheCallerKeepsItsThread)
{
    ScriptedFtpPeer peer([](ScriptedFtpConnection &conn) {
        conn.login();
        conn.answer("213 4");
        conn.answer(conn.openPassive());
        conn.answer("150 Here");
        if (conn.acceptData()) {
            conn.sendData("data");
            conn.closeData();
        }
        conn.reply("226 Done");
        conn.serveUntilClosed();
    });
    const auto client = clientOf(peer);
    QTemporaryDir dir;
    // Written by the callback and read only after ftpErrorOf() has waited for the download, so it
    // needs no lock.
    QThread *progressThread = nullptr;
    sigset_t blocked;
    sigemptyset(&blocked);
    QFuture<void> download = client->download(
        QStringLiteral("f"), dir.filePath(QStringLiteral("f")), [&](qint64, std::optional<qint64>) {
            progressThread = QThread::currentThread();
            // With a null new set the call changes nothing and only stores the calling thread's
            // current mask in blocked.
            pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        });
    EXPECT_FALSE(ftpErrorOf(download));
    ASSERT_NE(progressThread, nullptr);
    EXPECT_NE(progressThread, QThread::currentThread());
    // The I/O thread blocks signals, so that no handler cuts a timed socket call short.
    for (int signal : {SIGINT, SIGTERM, SIGALRM, SIGCHLD, SIGPIPE, SIGUSR1})
        EXPECT_TRUE(sigismember(&blocked, signal)) << signal;
}

} // namespace
