// Peers that go quiet, trickle or answer late: every wait ends within the timeout, the
// timeout says so in words, and a reply that may still come is never misread later.
#include <chrono>
#include <atomic>
#include <functional>
#include <thread>

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ftp/ftpclient.h"
#include "remote/ftperror.h"
#include "support/ftpfuturewait.h"
#include "support/gate.h"
#include "support/qtprinters.h"
#include "support/scriptedexchange.h"
#include "support/scriptedftppeer.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

using Lines = QList<QByteArray>;

// Short enough that no test waits long, long enough for a login on a busy machine.
constexpr std::chrono::milliseconds shortTimeout = 300ms;

// A loopback listener whose accept queue is full, so a connection to it is never
// answered: the kernel drops every further SYN.
class FullListener final
{
public:
    FullListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length), 0);
        ::listen(m_listener, 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(m_filler, reinterpret_cast<sockaddr *>(&address), length), 0);
    }
    ~FullListener()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    FullListener(const FullListener &) = delete;
    FullListener &operator=(const FullListener &) = delete;

    QByteArray passiveReply() const
    {
        return "227 Entering Passive Mode (127,0,0,1," + QByteArray::number(m_port / 256) + ','
            + QByteArray::number(m_port % 256) + ')';
    }

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};

// --- Timeouts on the data channel -----------------------------------------------------------

struct DataStall
{
    const char *name;
    /// Plays the server up to the stall; returns once the test opens the gate.
    std::function<void(ScriptedFtpConnection &, Gate &)> server;
    std::function<QFuture<void>(FTPClient &)> operation;
    Lines commands;
    QString error;
};

// The data channel goes quiet: the operation fails after one timeout with a plain text, and
// the control connection is closed at once (QUIT sent, its reply not awaited), so nothing
// waits another timeout and no late reply is misread.
TEST(StallingDataChannel, FailsInWordsAndClosesTheControlConnection)
{
    QTemporaryDir dir;
    const QString outgoing = dir.filePath(QStringLiteral("outgoing.bin"));
    // Far more than the socket buffers hold, so the sends stall part-way.
    ASSERT_TRUE(writeFile(outgoing, QByteArray(32 * 1024 * 1024, 'u')));
    const QString incoming = dir.filePath(QStringLiteral("incoming.bin"));
    const FullListener unanswered;
    const QByteArray unansweredPassive = unanswered.passiveReply();

    const DataStall cases[] = {
        {"download data goes quiet",
            [](ScriptedFtpConnection &conn, Gate &release) {
                conn.answer("213 100");
                conn.answer(conn.openPassive());
                conn.answer("150 Opening");
                conn.acceptData();
                conn.sendData("some but not all");
                release.wait();
            },
            [&](FTPClient &c) { return c.download(QStringLiteral("f"), incoming, {}); },
            {"SIZE f", "PASV", "RETR f", "QUIT"},
            QStringLiteral("Transfer failed: Read failed: Timed out after 0.3 s")},
        {"upload peer stops reading",
            [](ScriptedFtpConnection &conn, Gate &release) {
                conn.answer(conn.openPassive());
                conn.answer("150 Send it");
                conn.acceptData();
                release.wait();
            },
            [&](FTPClient &c) { return c.upload(outgoing, QStringLiteral("f"), {}); },
            {"PASV", "STOR f", "QUIT"},
            QStringLiteral("Transfer failed: Write failed: Timed out after 0.3 s")},
        {"data connection never answered",
            [unansweredPassive](ScriptedFtpConnection &conn, Gate &release) {
                conn.answerFeatureRequest();
                conn.answer(unansweredPassive);
                release.wait();
            },
            [](FTPClient &c) { return QFuture<void>(c.list()); }, {"FEAT", "PASV", "QUIT"},
            QStringLiteral("Connection failed: Timed out after 0.3 s")},
    };
    for (const DataStall &c : cases) {
        SCOPED_TRACE(c.name);
        Gate release;
        const auto server = [&](ScriptedFtpConnection &conn) {
            conn.login();
            c.server(conn, release);
            conn.serveUntilClosed();
        };
        EXPECT_EQ(scriptedExchange(
                      server,
                      [&](FTPClient &client) {
                          EXPECT_EQ(descriptionOf(ftpErrorOf(c.operation(client))), c.error);
                          release.open();
                          EXPECT_EQ(descriptionOf(
                                        ftpErrorOf(client.changeDirectory(QStringLiteral("/")))),
                              QStringLiteral("Not connected to the server."));
                      },
                      shortTimeout),
            afterLogin(c.commands));
    }
}

// --- Replies that never end -------------------------------------------------------------------

// A reply that has started must be whole within one timeout, however steadily its lines come.
TEST(TricklingReply, EndsWithinTheTimeout)
{
    std::atomic<bool> stop = false;
    const auto server = [&stop](ScriptedFtpConnection &conn) {
        // Two seconds of continuation lines, each well inside the timeout, then the end.
        for (int line = 0; line < 40 && !stop; ++line) {
            conn.send("220-still greeting\r\n");
            std::this_thread::sleep_for(50ms);
        }
        conn.send("220 Ready\r\n");
        conn.answer("331 Password required");
        conn.answer("230 Logged in");
        conn.answer("200 Type set to I");
        conn.serveUntilClosed();
    };
    ScriptedFtpPeer peer(server);
    const auto client = clientOf(peer, shortTimeout);
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->connect())),
        QStringLiteral("Connection failed: Timed out after 0.3 s"));
    stop = true;
    ftpErrorOf(client->disconnect());
    ASSERT_TRUE(peer.waitForHandled(1));
    EXPECT_EQ(peer.commands(0), Lines {});
}

// --- The reply owed after a failed transfer ---------------------------------------------------

struct OwedReply
{
    const char *name;
    /// Plays the server after RETR was accepted and the client gave up on the transfer.
    std::function<void(ScriptedFtpConnection &)> afterRetr;
    QByteArray retrReply;
    QString nextCommand;
};

// A download that fails after the server accepted RETR still owes the completion reply. The
// drain reads it when it comes whole within its window; otherwise the control connection is
// closed, so a late reply is never taken for the answer to the next command. A RETR that was
// refused owes nothing and is not drained.
TEST(OwedReply, IsReadWholeInTheWindowOrTheConnectionCloses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
    // A file where the destination's folder must be: the download fails locally after 150.
    const QString destination = dir.filePath(QStringLiteral("plain/child"));
    const QString localFailure = QStringLiteral("Local file error: Could not create file at ")
        + destination + QStringLiteral(": Not a directory");
    const OwedReply cases[] = {
        {"multi-line completion inside the window",
            [](ScriptedFtpConnection &conn) {
                conn.send("451-Aborted\r\n  detail\r\n451 End\r\n");
                conn.answer("250 CWD done");
            },
            "150 Opening", QStringLiteral("(no error)")},
        {"completion only after the window",
            [](ScriptedFtpConnection &conn) {
                // Held back until the client says something more.
                conn.readCommand();
                conn.reply("226 Transfer complete");
                conn.reply("250 CWD done");
            },
            "150 Opening", QStringLiteral("Not connected to the server.")},
        {"completion trickled past the window",
            [](ScriptedFtpConnection &conn) {
                for (char byte : QByteArray("226 Transfer complete\r\n")) {
                    conn.send(QByteArrayView(&byte, 1));
                    std::this_thread::sleep_for(150ms);
                }
                conn.answer("250 CWD done");
            },
            "150 Opening", QStringLiteral("Not connected to the server.")},
        {"RETR refused", [](ScriptedFtpConnection &conn) { conn.answer("250 CWD done"); },
            "550 No such file", QStringLiteral("(no error)")},
    };
    for (const OwedReply &c : cases) {
        SCOPED_TRACE(c.name);
        const bool refused = c.retrReply.startsWith('5');
        const auto server = [&](ScriptedFtpConnection &conn) {
            conn.login();
            conn.answer("213 5");
            conn.answer(conn.openPassive());
            conn.answer(c.retrReply);
            if (!refused)
                conn.acceptData();
            c.afterRetr(conn);
            conn.serveUntilClosed();
        };
        const Lines commands = scriptedExchange(server, [&](FTPClient &client) {
            EXPECT_EQ(
                descriptionOf(ftpErrorOf(client.download(QStringLiteral("f"), destination, {}))),
                refused ? QStringLiteral("Server error: 550 No such file") : localFailure);
            EXPECT_EQ(descriptionOf(ftpErrorOf(client.changeDirectory(QStringLiteral("/")))),
                c.nextCommand);
        });
        EXPECT_EQ(commands.mid(0, 6), afterLogin({"SIZE f", "PASV", "RETR f"}));
    }
}

} // namespace
