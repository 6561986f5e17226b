/*
 * Runs an FTPClient against a peer that plays a fixed conversation, and compares both the error
 * texts and the exact commands the client sent. Many tests pass a server lambda and a client
 * lambda to scriptedExchange() and compare its result with the expected commands; tests that need
 * several connections or another host build the peer themselves. A final QUIT in those lists means
 * that the session was still usable when the client left, and a missing one that it was already
 * given up. After a failure many tests send one more command, since a reply left unread would then
 * be taken for its answer.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <semaphore>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include "ftp/ftpclient.h"
#include "remote/ftperror.h"
#include "support/ftpfuturewait.h"
#include "support/ftpscriptedclient.h"
#include "support/qtprinters.h"
#include "support/refusingport.h"
#include "support/scriptedexchange.h"
#include "support/scriptedftppeer.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

using Lines = QList<QByteArray>;

struct ProgressLog
{
    std::vector<std::pair<qint64, std::optional<qint64>>> calls;
    FTPClient::ProgressCallback callback()
    {
        // The lambda keeps a pointer to this log, so the log must stay in place until the
        // transfer's future has finished; only then may calls be read, as the callback runs on
        // another thread.
        return
            [this](qint64 bytes, std::optional<qint64> total) { calls.emplace_back(bytes, total); };
    }
};

// --- Greeting and login -------------------------------------------------------------------

struct LoginCase
{
    const char *name;
    // Plays the server's side; it must read and answer in the same order in which the client
    // sends.
    std::function<void(ScriptedFtpConnection &)> server;
    Lines commands;
    /// Empty for a successful login.
    QString error;
};

TEST(ScriptedLogin, GreetingAndLoginReplies)
{
    const LoginCase cases[] = {
        {"plain",
            [](ScriptedFtpConnection &c) {
                c.login();
                c.serveUntilClosed();
            },
            afterLogin({"QUIT"}), {}},
        {"multi-line greeting with untagged and blank lines",
            [](ScriptedFtpConnection &c) {
                // Only "220 " with a blank ends the reply that "220-" opened. The blank line, the
                // indented text and "220-more" are part of it; if one of them ended it early, the
                // rest would be read as the answer to USER.
                c.send("220-Welcome\r\n\r\n  indented text\r\n220-more\r\n220 Ready\r\n");
                c.answer("331 Password");
                // The same rule inside the login: "news of the day" has no code, and only "230
                // Logged in" ends the answer to PASS.
                c.answer("230-Hello\r\nnews of the day\r\n230 Logged in");
                c.answer("200 Binary");
                c.serveUntilClosed();
            },
            afterLogin({"QUIT"}), {}},
        {"421 greeting is accepted",
            [](ScriptedFtpConnection &c) {
                // The client does not judge the greeting's code: after this 421 it still sends
                // USER and the login goes through.
                c.reply("421 Too many users, try later");
                c.answer("331 Password");
                c.answer("230 Logged in");
                c.answer("200 Binary");
                c.serveUntilClosed();
            },
            afterLogin({"QUIT"}), {}},
        {"USER answered 230 skips PASS",
            [](ScriptedFtpConnection &c) {
                c.reply("220 Hi");
                // A 230 to USER already completes the login, so the next command the server sees
                // is TYPE I.
                c.answer("230 No password needed");
                c.answer("200 Binary");
                c.serveUntilClosed();
            },
            Lines {"USER user", "TYPE I", "QUIT"}, {}},
        {"PASS answered 530 closes without QUIT",
            [](ScriptedFtpConnection &c) {
                c.reply("220 Hi");
                c.answer("331 Password");
                c.answer("530 Login incorrect.");
                c.serveUntilClosed();
            },
            Lines {"USER user", "PASS secret"},
            QStringLiteral("Authentication failed: 530 Login incorrect.")},
        {"TYPE I refused",
            [](ScriptedFtpConnection &c) {
                c.reply("220 Hi");
                c.answer("331 Password");
                c.answer("230 In");
                c.answer("504 No binary here");
                c.serveUntilClosed();
            },
            loginLines(), QStringLiteral("Server error: 504 No binary here")},
        {"server closes after greeting",
            [](ScriptedFtpConnection &c) {
                c.reply("220 Hi");
                // Reads USER and returns, which ends the connection with the command unanswered.
                // The client reports a lost session here, not a failed connection.
                c.readCommand();
            },
            Lines {"USER user"}, QStringLiteral("Not connected to the server.")},
    };
    for (const LoginCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scriptedExchange(c.server,
                      [&](FTPClient &client) {
                          // An empty error in the table stands for success; both sides are turned
                          // into text so that a mismatch prints readably.
                          EXPECT_EQ(descriptionOf(ftpErrorOf(client.connect())),
                              expectedDescription(c.error));
                      }),
            c.commands);
    }
}

TEST(ScriptedLogin, ConnectionFailures)
{
    // Has to stay in scope while the client tries to connect, because it is what keeps the port
    // refusing.
    const RefusingPort closed;
    const auto refused = FTPClient::create(QStringLiteral("127.0.0.1"), closed.port(), {}, {});
    // Creating the client reports nothing: the failure shows only when connect() is waited for,
    // with the system's text behind the prefix.
    EXPECT_EQ(descriptionOf(ftpErrorOf(refused->connect())),
        QStringLiteral("Connection failed: Connection refused"));
    // The resolver refuses this service without asking any name server.
    const auto unresolvable = FTPClient::create(QStringLiteral("127.0.0.1"), -1, {}, {});
    EXPECT_EQ(descriptionOf(ftpErrorOf(unresolvable->connect())),
        QStringLiteral("Connection failed: Servname not supported for ai_socktype"));
}

// What the peer had received each time the greeting callback ran: nothing yet on a new
// connection (the login follows it), the whole login on one already open; never on a
// connection that ended before its greeting.
TEST(ScriptedLogin, GreetingCallbackComesBeforeTheLogin)
{
    ScriptedFtpPeer peer([](ScriptedFtpConnection &c) {
        c.login();
        c.serveUntilClosed();
    });
    const auto client = clientOf(peer);
    std::vector<qsizetype> receivedAtGreeting;
    // Counts what connection 0 has received at the moment the callback runs, which places the
    // greeting relative to the login.
    const auto onGreeting = [&] { receivedAtGreeting.push_back(peer.commands(0).size()); };
    EXPECT_EQ(failureOf(client->connect(onGreeting)), nullptr);
    EXPECT_EQ(failureOf(client->connect(onGreeting)), nullptr);
    // The first call runs before USER, so the count is 0. The second connect() finds the session
    // open and calls back at once, after USER, PASS and TYPE I, so the count is 3.
    EXPECT_EQ(receivedAtGreeting, (std::vector<qsizetype> {0, 3}));

    // The handler returns at once, so the connection closes before any greeting is sent.
    ScriptedFtpPeer silent([](ScriptedFtpConnection &) {});
    bool greeted = false;
    EXPECT_NE(failureOf(clientOf(silent)->connect([&] { greeted = true; })), nullptr);
    EXPECT_FALSE(greeted);
}

// --- Replies to a command -----------------------------------------------------------------

TEST(ScriptedReplies, UnexpectedRepliesKeepTheSession)
{
    const struct
    {
        const char *name;
        // Holds raw bytes with their own line ends, so that rows can send a bare LF or a doubled
        // CR; it goes out through send(), not reply().
        QByteArray reply;
        // Codes 530 and 332 become authentication errors and the other refusals server errors,
        // even the one without a code. One CR before the LF is removed, so "550 Gone\r\r\n" keeps
        // its first CR, and the byte 0xE9, invalid as UTF-8 here, becomes U+FFFD.
        QString error;
    } cases[] = {
        {"expected", "250 OK\r\n", {}},
        {"invalid UTF-8", "550 caf\xe9 gone\r\n",
            QStringLiteral("Server error: 550 caf\uFFFD gone")},
        {"no code", "hello there\r\n", QStringLiteral("Server error: hello there")},
        {"530", "530 Not logged in\r\n",
            QStringLiteral("Authentication failed: 530 Not logged in")},
        {"332", "332 Need account\r\n", QStringLiteral("Authentication failed: 332 Need account")},
        {"multi-line", "550-No such directory\r\n  really\r\n550 End\r\n",
            QStringLiteral("Server error: 550-No such directory\n  really\n550 End")},
        {"CR CR LF", "550 Gone\r\r\n", QStringLiteral("Server error: 550 Gone\r")},
        {"LF only", "550 Gone\n", QStringLiteral("Server error: 550 Gone")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray reply = c.reply;
        const auto server = [reply](ScriptedFtpConnection &conn) {
            conn.login();
            // Takes the CWD without answering; the row's raw reply follows.
            conn.readCommand();
            conn.send(reply);
            // Answers the MKD that comes next. If part of the odd reply were still unread, MKD
            // would be given that part and fail.
            conn.answer("257 \"/made\" created");
            conn.serveUntilClosed();
        };
        EXPECT_EQ(scriptedExchange(server,
                      [&](FTPClient &client) {
                          EXPECT_EQ(descriptionOf(ftpErrorOf(
                                        client.changeDirectory(QStringLiteral("/docs")))),
                              expectedDescription(c.error));
                          EXPECT_FALSE(ftpErrorOf(client.makeDirectory(QStringLiteral("/made"))));
                      }),
            afterLogin({"CWD /docs", "MKD /made", "QUIT"}));
    }
}

TEST(ScriptedReplies, SimpleOperationsSendExactLines)
{
    const struct
    {
        const char *name;
        std::function<QFuture<void>(FTPClient &)> operation;
        // One reply per expected command. "rename refused" has just one, because RNTO must not
        // follow a refused RNFR.
        QList<QByteArray> replies;
        // The flag of remove() chooses between DELE and RMD, and a mode is written as at least
        // three octal digits, so 04 becomes "004".
        Lines commands;
        // MKD insists on 257, so even a 250 counts as an error. For SITE CHMOD the codes 500, 502
        // and 504 turn into the message that the server cannot change permissions, while 501, 450
        // and 550 keep the server's own text.
        QString error;
    } cases[] = {
        {"cwd", [](FTPClient &c) { return c.changeDirectory(QStringLiteral("/a b/ü")); },
            {"250 OK"}, {"CWD /a b/ü"}, {}},
        {"mkd", [](FTPClient &c) { return c.makeDirectory(QStringLiteral("new")); },
            {"257 \"new\""}, {"MKD new"}, {}},
        {"mkd wants 257", [](FTPClient &c) { return c.makeDirectory(QStringLiteral("new")); },
            {"250 OK"}, {"MKD new"}, QStringLiteral("Server error: 250 OK")},
        {"delete file", [](FTPClient &c) { return c.remove(QStringLiteral("f"), false); },
            {"250 Deleted"}, {"DELE f"}, {}},
        {"delete directory", [](FTPClient &c) { return c.remove(QStringLiteral("d"), true); },
            {"250 Removed"}, {"RMD d"}, {}},
        {"rename",
            [](FTPClient &c) { return c.rename(QStringLiteral("old"), QStringLiteral("new")); },
            {"350 Ready", "250 Renamed"}, {"RNFR old", "RNTO new"}, {}},
        {"rename refused",
            [](FTPClient &c) { return c.rename(QStringLiteral("old"), QStringLiteral("new")); },
            {"550 No such file"}, {"RNFR old"}, QStringLiteral("Server error: 550 No such file")},
        {"chmod",
            [](FTPClient &c) { return c.setPermissions(QStringLiteral("cgi bin/a.sh"), 0755); },
            {"200 SITE CHMOD command ok."}, {"SITE CHMOD 755 cgi bin/a.sh"}, {}},
        {"chmod in octal, padded",
            [](FTPClient &c) { return c.setPermissions(QStringLiteral("f"), 04); }, {"200 OK"},
            {"SITE CHMOD 004 f"}, {}},
        {"chmod unknown", [](FTPClient &c) { return c.setPermissions(QStringLiteral("f"), 0644); },
            {"500 Unknown SITE command."}, {"SITE CHMOD 644 f"},
            QStringLiteral("The server does not allow changing permissions.")},
        {"chmod not implemented",
            [](FTPClient &c) { return c.setPermissions(QStringLiteral("f"), 0644); },
            {"502 Command not implemented."}, {"SITE CHMOD 644 f"},
            QStringLiteral("The server does not allow changing permissions.")},
        {"chmod parameter not implemented",
            [](FTPClient &c) { return c.setPermissions(QStringLiteral("f"), 0644); },
            {"504 SITE CHMOD not implemented."}, {"SITE CHMOD 644 f"},
            QStringLiteral("The server does not allow changing permissions.")},
        {"chmod denied for the file",
            [](FTPClient &c) { return c.setPermissions(QStringLiteral("f"), 0644); },
            {"550 Permission denied."}, {"SITE CHMOD 644 f"},
            QStringLiteral("Server error: 550 Permission denied.")},
        {"chmod of a missing file",
            [](FTPClient &c) { return c.setPermissions(QStringLiteral("f"), 0644); },
            {"550 No such file or directory."}, {"SITE CHMOD 644 f"},
            QStringLiteral("Server error: 550 No such file or directory.")},
        {"chmod with a bad argument",
            [](FTPClient &c) { return c.setPermissions(QStringLiteral("f"), 0644); },
            {"501 Invalid mode."}, {"SITE CHMOD 644 f"},
            QStringLiteral("Server error: 501 Invalid mode.")},
        {"chmod busy", [](FTPClient &c) { return c.setPermissions(QStringLiteral("f"), 0644); },
            {"450 Try later"}, {"SITE CHMOD 644 f"}, QStringLiteral("Server error: 450 Try later")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QByteArray> replies = c.replies;
        const auto server = [replies](ScriptedFtpConnection &conn) {
            conn.login();
            // Each answer waits for one command, so a client that sent fewer commands than the row
            // has replies would leave the script out of step.
            for (const QByteArray &reply : replies)
                conn.answer(reply);
            conn.serveUntilClosed();
        };
        EXPECT_EQ(scriptedExchange(server,
                      [&](FTPClient &client) {
                          EXPECT_EQ(descriptionOf(ftpErrorOf(c.operation(client))),
                              expectedDescription(c.error));
                      }),
            afterLogin(c.commands + Lines {"QUIT"}));
    }
}

TEST(ScriptedReplies, AModeBeyondThePermissionBitsIsRefusedBeforeConnecting)
{
    // The port refuses every connection: a client that tried to connect would say so.
    const RefusingPort closed;
    const auto client = FTPClient::create(QStringLiteral("127.0.0.1"), closed.port(), {}, {});
    // 010000 is the first value above the twelve permission bits 07777, and -1 has every bit set.
    // The message gives the mode in octal, so the first one reads "10000".
    for (const int mode : {010000, -1}) {
        EXPECT_EQ(descriptionOf(ftpErrorOf(client->setPermissions(QStringLiteral("f"), mode))),
            QStringLiteral("Invalid argument: %1 is not a permission mode").arg(mode, 0, 8));
    }
}

// --- A broken control connection ----------------------------------------------------------

TEST(ScriptedBrokenConnection, ServerClosingFailsEverythingUntilDisconnect)
{
    ScriptedFtpPeer peer([](ScriptedFtpConnection &conn) {
        conn.login();
        // The first connection is cut after CWD; the second one, opened after disconnect(),
        // answers normally.
        if (conn.index() == 0) {
            conn.readCommand();
            return; // hang up instead of answering
        }
        conn.answer("250 OK");
        conn.serveUntilClosed();
    });
    const auto client = clientOf(peer);
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->changeDirectory(QStringLiteral("/a")))),
        QStringLiteral("Not connected to the server."));
    // Waits until the server is done with connection 0, so that the calls below meet a session
    // that has certainly ended.
    ASSERT_TRUE(peer.waitForHandled(1));
    EXPECT_EQ(
        descriptionOf(ftpErrorOf(client->list())), QStringLiteral("Not connected to the server."));
    // On a broken session connect() reports success but opens nothing new: the next operation
    // still fails and the connection count stays 1. Only disconnect() clears the broken state.
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->connect())), QStringLiteral("(no error)"));
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->makeDirectory(QStringLiteral("x")))),
        QStringLiteral("Not connected to the server."));
    EXPECT_EQ(peer.connectionCount(), 1);

    EXPECT_FALSE(ftpErrorOf(client->disconnect()));
    EXPECT_FALSE(ftpErrorOf(client->changeDirectory(QStringLiteral("/b"))));
    ftpErrorOf(client->disconnect());
    ASSERT_TRUE(peer.waitForHandled(2));
    // There is no QUIT and none of the later commands, so the client wrote nothing more on the
    // broken connection.
    EXPECT_EQ(peer.commands(0), afterLogin({"CWD /a"}));
    EXPECT_EQ(peer.commands(1), afterLogin({"CWD /b", "QUIT"}));
}

TEST(ScriptedBrokenConnection, LateReplyAfterTimeoutIsNeverMisread)
{
    // Declared before the peer, whose handler holds a reference to it.
    std::binary_semaphore timedOut(0);
    ScriptedFtpPeer peer([&timedOut](ScriptedFtpConnection &conn) {
        conn.login();
        if (conn.index() == 0) {
            conn.readCommand();
            // Keeps the late reply back until the client has given up on CWD, so the test does not
            // depend on exact timing.
            timedOut.try_acquire_for(20s);
            // Read on the same connection, this 250 would look like success for the next command,
            // /next.
            conn.reply("250 Late answer to CWD");
            conn.serveUntilClosed();
            return;
        }
        // A refusal on purpose: it cannot be confused with the late 250, so the error text proves
        // which reply was read.
        conn.answer("550 Fresh answer");
        conn.serveUntilClosed();
    });
    // Short enough to time out at once, long enough for the login on a busy machine.
    const auto client = clientOf(peer, 1000ms);
    const std::optional<FTPError> timeout
        = ftpErrorOf(client->changeDirectory(QStringLiteral("/slow")));
    // Released before the assertion, so the server can go on even if the timeout did not come as
    // expected.
    timedOut.release();
    ASSERT_TRUE(timeout);
    // A reply that does not come in time is reported as a failed connection, not as a server
    // error.
    EXPECT_EQ(timeout->errorCase(), FTPError::Case::connectionFailed);
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->changeDirectory(QStringLiteral("/next")))),
        QStringLiteral("Not connected to the server."));
    ASSERT_TRUE(peer.waitForHandled(1));
    // /next is missing because the client refuses it locally: after a timeout it can no longer
    // tell which command a reply belongs to.
    EXPECT_EQ(peer.commands(0), afterLogin({"CWD /slow"}));

    ftpErrorOf(client->disconnect());
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->changeDirectory(QStringLiteral("/again")))),
        QStringLiteral("Server error: 550 Fresh answer"));
    ftpErrorOf(client->disconnect());
    ASSERT_TRUE(peer.waitForHandled(2));
    EXPECT_EQ(peer.commands(1), afterLogin({"CWD /again", "QUIT"}));
}

TEST(ScriptedBrokenConnection, OversizedRepliesEndTheSession)
{
    // With "250 " in front, the first row sends 1048590 bytes and never a line feed. In the second
    // row the lines are short, but 200000 of them at 11 bytes make 2200000 bytes, so the size of
    // the whole reply has to be bounded too.
    const QByteArray huge(1024 * 1024 + 10, 'x');
    const struct
    {
        const char *name;
        QByteArray reply;
    } cases[] = {
        {"line without line feed", "250 " + huge},
        {"multi-line reply",
            "250-start\r\n" + QByteArray("more text\r\n").repeated(200000) + "250 end\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray reply = c.reply;
        const auto server = [reply](ScriptedFtpConnection &conn) {
            conn.login();
            conn.readCommand();
            conn.send(reply);
            conn.serveUntilClosed();
        };
        EXPECT_EQ(scriptedExchange(server,
                      [](FTPClient &client) {
                          // The rest of the reply is still on its way and could pass for later
                          // answers, so the session ends here. The second CWD fails without being
                          // sent, which is why the expected commands hold only one.
                          EXPECT_EQ(descriptionOf(
                                        ftpErrorOf(client.changeDirectory(QStringLiteral("/")))),
                              QStringLiteral("Invalid server response: Reply too long"));
                          EXPECT_EQ(descriptionOf(
                                        ftpErrorOf(client.changeDirectory(QStringLiteral("/")))),
                              QStringLiteral("Not connected to the server."));
                      }),
            afterLogin({"CWD /"}));
    }
}

// --- Refused arguments --------------------------------------------------------------------

TEST(ScriptedInjection, ArgumentsWithLineBreaksSendNothing)
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local.txt"));
    ASSERT_TRUE(writeFile(local, "data"));
    const QString downloadTarget = dir.filePath(QStringLiteral("target.txt"));
    // Put into a command line unchanged, this name would reach the server as two commands, the
    // second one being DELE.
    const QString evil = QStringLiteral("x\r\nDELE secret");
    const struct
    {
        const char *name;
        std::function<QFuture<void>(FTPClient &)> operation;
        // The text names the command and the first forbidden character: evil has a CR before its
        // LF, so the CR is reported.
        QString message;
    } cases[] = {
        {"cwd", [&](FTPClient &c) { return c.changeDirectory(evil); },
            QStringLiteral("CWD path contains a carriage return (CR)")},
        {"mkd", [](FTPClient &c) { return c.makeDirectory(QStringLiteral("a\nb")); },
            QStringLiteral("MKD path contains a line feed (LF)")},
        {"dele",
            [](FTPClient &c) { return c.remove(QStringLiteral("a") + QChar(0) + u'b', false); },
            QStringLiteral("DELE path contains a NUL character")},
        {"rmd", [&](FTPClient &c) { return c.remove(evil, true); },
            QStringLiteral("RMD path contains a carriage return (CR)")},
        {"rnfr", [&](FTPClient &c) { return c.rename(evil, QStringLiteral("ok")); },
            QStringLiteral("RNFR path contains a carriage return (CR)")},
        {"rnto", [](FTPClient &c) { return c.rename(QStringLiteral("ok"), QStringLiteral("b\n")); },
            QStringLiteral("RNTO path contains a line feed (LF)")},
        {"stor", [&](FTPClient &c) { return c.upload(local, evil, {}); },
            QStringLiteral("STOR path contains a carriage return (CR)")},
        {"retr", [&](FTPClient &c) { return c.download(evil, downloadTarget, {}); },
            QStringLiteral("RETR path contains a carriage return (CR)")},
    };
    ScriptedFtpPeer peer([](ScriptedFtpConnection &conn) {
        conn.login();
        conn.serveUntilClosed();
    });
    const auto client = clientOf(peer);
    // On a fresh client nothing connects; on a connected one nothing is sent.
    for (bool connected : {false, true}) {
        if (connected) {
            ASSERT_FALSE(ftpErrorOf(client->connect()));
        }
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            const std::optional<FTPError> error = ftpErrorOf(c.operation(*client));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorCase(), FTPError::Case::invalidArgument);
            EXPECT_EQ(error->errorDescription(), QStringLiteral("Invalid argument: ") + c.message);
            // The message describes the problem without quoting the argument, so nothing from
            // behind the line break gets into it.
            EXPECT_FALSE(error->errorDescription().contains(QStringLiteral("secret")));
            EXPECT_EQ(peer.connectionCount(), connected ? 1 : 0);
        }
    }
    ftpErrorOf(client->disconnect());
    ASSERT_TRUE(peer.waitForHandled(1));
    // Only the login and QUIT arrived. For rename() this means that the new name is checked before
    // RNFR goes out; otherwise the "rnto" row would leave an RNFR here.
    EXPECT_EQ(peer.commands(0), afterLogin({"QUIT"}));
    EXPECT_FALSE(QFileInfo::exists(downloadTarget));
}

TEST(ScriptedInjection, UserNameAndPasswordWithLineBreaksNeverConnect)
{
    ScriptedFtpPeer peer([](ScriptedFtpConnection &conn) { conn.login(); });
    const struct
    {
        QString user;
        QString password;
        QString description;
    } cases[] = {
        {QStringLiteral("user\r\nDELE x"), QStringLiteral("pw"),
            QStringLiteral("Invalid argument: USER user name contains a carriage return (CR)")},
        {QStringLiteral("user"), QStringLiteral("hunter2\nSITE x"),
            QStringLiteral("Invalid argument: PASS password contains a line feed (LF)")},
    };
    for (const auto &c : cases) {
        // create() takes the bad values without complaint; they are refused when the first
        // operation would connect.
        const auto client = FTPClient::create(peer.host(), peer.port(), c.user, c.password);
        const std::optional<FTPError> error = ftpErrorOf(client->list());
        EXPECT_EQ(descriptionOf(error), c.description);
        // The password must not appear in an error text, which may end up on a screen or in a log.
        EXPECT_FALSE(descriptionOf(error).contains(QStringLiteral("hunter2")));
    }
    EXPECT_EQ(peer.connectionCount(), 0);
}

// --- The passive data channel -------------------------------------------------------------

TEST(ScriptedPassive, FailingPassiveRepliesLeaveTheSessionUsable)
{
    const struct
    {
        const char *name;
        // Two things can fail: a missing parenthesis or a wrong count of numbers is an address
        // error, and a bad port number is a port error. The port is the fifth number times 256
        // plus the sixth, so "4,1" means 1025, while 256 does not fit in a byte and " 4" with its
        // blank is not accepted.
        QByteArray reply;
        QString error;
    } cases[] = {
        {"refused", "500 PASV not understood",
            QStringLiteral("Server error: 500 PASV not understood")},
        {"not logged in", "530 Please log in",
            QStringLiteral("Authentication failed: 530 Please log in")},
        {"no parentheses", "227 Entering Passive Mode 127,0,0,1,4,1",
            QStringLiteral("Invalid server response: Could not parse passive mode address from "
                           "response: 227 Entering Passive Mode 127,0,0,1,4,1")},
        {"five numbers", "227 (127,0,0,1,4)",
            QStringLiteral("Invalid server response: Could not parse passive mode address from "
                           "response: 227 (127,0,0,1,4)")},
        {"blanks after commas", "227 (127, 0, 0, 1, 4, 1)",
            QStringLiteral("Invalid server response: Could not parse passive mode port from "
                           "response: 227 (127, 0, 0, 1, 4, 1)")},
        {"port out of range", "227 (127,0,0,1,256,1)",
            QStringLiteral("Invalid server response: Could not parse passive mode port from "
                           "response: 227 (127,0,0,1,256,1)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray reply = c.reply;
        const auto server = [reply](ScriptedFtpConnection &conn) {
            conn.login();
            conn.answerFeatureRequest();
            conn.answer(reply);
            // Answers CWD, which must follow PASV directly: without a data address the client may
            // not send LIST.
            conn.answer("250 OK");
            conn.serveUntilClosed();
        };
        EXPECT_EQ(scriptedExchange(server,
                      [&](FTPClient &client) {
                          EXPECT_EQ(descriptionOf(ftpErrorOf(client.list())), c.error);
                          EXPECT_FALSE(ftpErrorOf(client.changeDirectory(QStringLiteral("/"))));
                      }),
            afterLogin({"FEAT", "PASV", "CWD /", "QUIT"}));
    }
}

TEST(ScriptedPassive, DataConnectionGoesToTheControlPeerWhateverPassiveNames)
{
    const auto server = [](ScriptedFtpConnection &conn) {
        conn.login();
        conn.serveListing("-rw-r--r--   1 owner  group   42 Jan 05  2020 two words.txt\r\n"
                          "drwxr-xr-x   2 owner  group 4096 Mar  7  2021 docs\r\n",
            "10,99,98,97");
        conn.serveUntilClosed();
    };
    EXPECT_EQ(scriptedExchange(server,
                  [](FTPClient &client) {
                      QFuture<QList<RemoteEntry>> listing = client.list();
                      ASSERT_FALSE(failureOf(listing));
                      const QList<RemoteEntry> entries = listing.result();
                      ASSERT_EQ(entries.size(), 2);
                      // The name is the whole rest of the line, so the blank inside it is kept.
                      EXPECT_EQ(entries[0].name, QStringLiteral("two words.txt"));
                      EXPECT_EQ(entries[0].size, 42);
                      EXPECT_EQ(entries[1].kind, RemoteEntry::Kind::directory);
                  }),
        afterLogin({"FEAT", "PASV", "LIST", "QUIT"}));
}

TEST(ScriptedPassive, ListingFailures)
{
    const struct
    {
        const char *name;
        // Takes over after PASV has been answered and must read LIST itself.
        std::function<void(ScriptedFtpConnection &)> transfer;
        QString error;
    } cases[] = {
        {"LIST refused", [](ScriptedFtpConnection &conn) { conn.answer("550 No listing for you"); },
            QStringLiteral("Server error: 550 No listing for you")},
        {"completion 451",
            [](ScriptedFtpConnection &conn) {
                conn.answer("150 Here");
                conn.acceptData();
                // The data arrives in full, yet the 451 that follows makes list() fail: entries
                // are handed out only when the server confirms the transfer.
                conn.sendData("-rw-r--r-- 1 o g 1 Jan 05 2020 a\r\n");
                conn.closeData();
                conn.reply("451 Local error");
            },
            QStringLiteral("Transfer failed: 451 Local error")},
        {"completion without code",
            [](ScriptedFtpConnection &conn) {
                conn.answer("150 Here");
                conn.acceptData();
                conn.closeData();
                // A completion without a code cannot confirm anything, so it counts as a failed
                // transfer too.
                conn.reply("done");
            },
            QStringLiteral("Transfer failed: done")},
        {"listing over 256 MiB",
            [](ScriptedFtpConnection &conn) {
                conn.answer("150 Here");
                conn.acceptData();
                const QByteArray block(1024 * 1024, 'x');
                // Runs from 0 to 256, which makes 257 blocks of 1 MiB, one more than the limit.
                for (int i = 0; i <= 256; ++i)
                    conn.sendData(block);
                conn.closeData();
                // The client reports its own "Listing too large", but it must still read this
                // reply, or CWD would get the 426 as its answer.
                conn.reply("426 Connection closed; transfer aborted");
            },
            QStringLiteral("Transfer failed: Listing too large")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto transfer = c.transfer;
        const auto server = [transfer](ScriptedFtpConnection &conn) {
            conn.login();
            conn.answerFeatureRequest();
            // openPassive() returns the reply text that names the data port, and answer() sends it
            // once PASV has been read.
            conn.answer(conn.openPassive());
            transfer(conn);
            conn.answer("250 OK");
            conn.serveUntilClosed();
        };
        EXPECT_EQ(scriptedExchange(server,
                      [&](FTPClient &client) {
                          EXPECT_EQ(descriptionOf(ftpErrorOf(client.list())), c.error);
                          // The drain has taken any pending reply: the next command gets its
                          // own answer.
                          EXPECT_FALSE(ftpErrorOf(client.changeDirectory(QStringLiteral("/"))));
                      }),
            afterLogin({"FEAT", "PASV", "LIST", "CWD /", "QUIT"}));
    }
}

TEST(ScriptedPassive, HiddenFilesAskWithListAllAndFallBackToPlainListWhereRefused)
{
    const QByteArray listing = "-rw-r--r-- 1 o g 1 Jan 05 2020 .profile\r\n";
    const struct
    {
        const char *name;
        QByteArray answerToListAll; // empty: the option is taken
        // A data connection serves one attempt, so the retry needs a new PASV. In the refused rows
        // round one gives "PASV, LIST -a, PASV, LIST" and round two just "PASV, LIST".
        QList<QByteArray> commands;
    } cases[] = {
        {"taken", {}, {"FEAT", "PASV", "LIST -a", "PASV", "LIST -a", "CWD /", "QUIT"}},
        // Refused once, the option is not offered again on that connection.
        {"refused", "501 Unknown option -a",
            {"FEAT", "PASV", "LIST -a", "PASV", "LIST", "PASV", "LIST", "CWD /", "QUIT"}},
        {"taken as a missing path", "550 -a: No such file or directory",
            {"FEAT", "PASV", "LIST -a", "PASV", "LIST", "PASV", "LIST", "CWD /", "QUIT"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray refusal = c.answerToListAll;
        const auto server = [&listing, refusal](ScriptedFtpConnection &conn) {
            conn.login();
            conn.answerFeatureRequest();
            // The refused attempt uses up a passive reply of its own, but no data follows it.
            if (!refusal.isEmpty()) {
                conn.answer(conn.openPassive());
                conn.answer(refusal);
            }
            // One listing for each of the client's two rounds.
            conn.serveListing(listing);
            conn.serveListing(listing);
            conn.answer("250 OK");
            conn.serveUntilClosed();
        };
        EXPECT_EQ(scriptedExchange(server,
                      [](FTPClient &client) {
                          for (int round = 0; round < 2; ++round) {
                              // The argument true asks for hidden files as well, which is what
                              // makes the client try "LIST -a" first.
                              QFuture<QList<RemoteEntry>> listing = client.list(true);
                              ASSERT_FALSE(failureOf(listing));
                              ASSERT_EQ(listing.result().size(), 1);
                              EXPECT_EQ(listing.result().at(0).name, QStringLiteral(".profile"));
                          }
                          // Nothing of the refusal is left to be read as another answer.
                          EXPECT_FALSE(ftpErrorOf(client.changeDirectory(QStringLiteral("/"))));
                      }),
            afterLogin(c.commands));
    }
}

// A server that offers MLST but refuses the facts asked for, or MLSD itself, still lists:
// with the facts it sends by itself, or with LIST.
TEST(ScriptedListing, MachineListingRefusalsFallBack)
{
    // An asterisk marks a fact that the server sends without being asked. UNIX.mode has none, so
    // the client asks for the four facts with OPTS MLST.
    const QByteArray features = " MLST type*;size*;modify*;UNIX.mode;\r\n SIZE\r\n";
    const auto server = [&features](ScriptedFtpConnection &conn) {
        conn.login();
        conn.answerFeatureRequest(features);
        // Refuses OPTS. The client goes on to MLSD and accepts the facts that come by default.
        conn.answer("501 Not these facts");
        conn.answer(conn.openPassive());
        conn.answer("150 Here");
        if (conn.acceptData()) {
            // One space ends the facts and the rest is the name, so the second space belongs to it
            // and " two spaces" is expected.
            conn.sendData("type=file;size=3;modify=20240307143005;  two spaces\r\n");
            conn.closeData();
        }
        conn.reply("226 Done");
        conn.answer(conn.openPassive());
        // Refuses MLSD itself in the second listing, after PASV. LIST then needs a PASV of its
        // own, which serveListing() answers.
        conn.answer("500 MLSD not understood");
        conn.serveListing("-rw-r--r-- 1 o g 1 Jan 05 2020 plain\r\n");
        conn.serveUntilClosed();
    };
    EXPECT_EQ(scriptedExchange(server,
                  [](FTPClient &client) {
                      QFuture<QList<RemoteEntry>> first = client.list();
                      ASSERT_FALSE(failureOf(first));
                      ASSERT_EQ(first.result().size(), 1);
                      EXPECT_EQ(first.result()[0].name, QStringLiteral(" two spaces"));
                      // The modify fact gives the time to the second, 2024-03-07 14:30:05, whereas
                      // the LIST line read later gives only a day, so its time is not exact.
                      EXPECT_TRUE(first.result()[0].modifiedIsExact);
                      QFuture<QList<RemoteEntry>> second = client.list();
                      ASSERT_FALSE(failureOf(second));
                      ASSERT_EQ(second.result().size(), 1);
                      EXPECT_EQ(second.result()[0].name, QStringLiteral("plain"));
                      EXPECT_FALSE(second.result()[0].modifiedIsExact);
                  }),
        afterLogin({"FEAT", "OPTS MLST type;size;modify;UNIX.mode;", "PASV", "MLSD", "PASV", "MLSD",
            "PASV", "LIST", "QUIT"}));
}

// listInBatches() hands entries on while the listing still arrives: the peer sends the rest
// only once the client has seen the first batch.
TEST(ScriptedListing, BatchesArriveWhileTheListingIsSent)
{
    std::binary_semaphore firstBatchSeen(0);
    // Set in the server's handler and read by the test body, which run on different threads.
    std::atomic<bool> sawBatchInTime = false;
    const auto server = [&](ScriptedFtpConnection &conn) {
        conn.login();
        conn.answerFeatureRequest();
        conn.answer(conn.openPassive());
        conn.answer("150 Here");
        if (conn.acceptData()) {
            // The second line is cut inside its name, "se" and then "cond", so the client has to
            // hand on the first entry and keep the unfinished line for later.
            conn.sendData(
                "-rw-r--r-- 1 o g 1 Jan 05 2020 first\r\n-rw-r--r-- 1 o g 2 Jan 05 2020 se");
            // A client that collected the whole listing first would never release this semaphore:
            // the wait would run out after 20 s and leave the flag false.
            sawBatchInTime = firstBatchSeen.try_acquire_for(20s);
            conn.sendData("cond\r\n");
            conn.closeData();
        }
        conn.reply("226 Done");
        conn.serveUntilClosed();
    };
    QStringList names;
    EXPECT_EQ(scriptedExchange(server,
                  [&](FTPClient &client) {
                      EXPECT_FALSE(
                          ftpErrorOf(client.listInBatches([&](const QList<RemoteEntry> &entries) {
                              for (const RemoteEntry &entry : entries)
                                  names.append(entry.name);
                              // Tells the server that a batch has come; only the first one is
                              // waited for.
                              firstBatchSeen.release();
                          })));
                  }),
        afterLogin({"FEAT", "PASV", "LIST", "QUIT"}));
    EXPECT_TRUE(sawBatchInTime);
    EXPECT_EQ(names, (QStringList {QStringLiteral("first"), QStringLiteral("second")}));
}

// A listing of more entries than a whole listing may hold fails list() with "Listing too
// large" and keeps the replies in step; listInBatches() passes every entry on.
TEST(ScriptedListing, EntryCapBoundsOnlyTheWholeListing)
{
    constexpr int lineCount = 2000001;
    // A line is 14 bytes, so the listing is about 28 MB. That is far below the 256 MiB limit on
    // the listing's size, so only the number of entries can make it fail.
    const QByteArray tinyLines = QByteArray("1-1-1 1:1 1 a\n").repeated(lineCount);
    const auto serveListing = [&tinyLines](ScriptedFtpConnection &conn) {
        conn.answer(conn.openPassive());
        conn.answer("150 Here");
        if (conn.acceptData()) {
            conn.sendData(tinyLines);
            conn.closeData();
        }
        conn.reply("226 Done");
    };
    const auto server = [&](ScriptedFtpConnection &conn) {
        conn.login();
        conn.answerFeatureRequest();
        // The first listing goes to list(), the second to listInBatches().
        serveListing(conn);
        serveListing(conn);
        conn.answer("250 OK");
        conn.serveUntilClosed();
    };
    EXPECT_EQ(scriptedExchange(server,
                  [&](FTPClient &client) {
                      EXPECT_EQ(descriptionOf(ftpErrorOf(client.list())),
                          QStringLiteral("Transfer failed: Listing too large"));
                      // Only a count is kept, since batches are meant for listings too long to
                      // hold. It is read after the future has been waited for.
                      qsizetype streamed = 0;
                      EXPECT_FALSE(ftpErrorOf(
                          client.listInBatches([&streamed](const QList<RemoteEntry> &entries) {
                              streamed += entries.size();
                          })));
                      EXPECT_EQ(streamed, lineCount);
                      // Shows that the reply to the listing that failed was read as well: a
                      // leftover 226 would be taken as the answer here.
                      EXPECT_FALSE(ftpErrorOf(client.changeDirectory(QStringLiteral("/"))));
                  }),
        afterLogin({"FEAT", "PASV", "LIST", "PASV", "LIST", "CWD /", "QUIT"}));
}

TEST(ScriptedPassive, IPv6ControlConnectionAsksWithEpsv)
{
    // Built by hand instead of through scriptedExchange(), because the peer has to listen on the
    // IPv6 loopback address.
    ScriptedFtpPeer peer(
        [](ScriptedFtpConnection &conn) {
            conn.login();
            conn.answerFeatureRequest();
            // The reply to EPSV carries only a port, and the client uses the address it is already
            // connected to; a PASV reply has room for an IPv4 address only.
            conn.answer(conn.openExtendedPassive());
            conn.answer("150 Here");
            if (conn.acceptData()) {
                conn.sendData("-rw-r--r-- 1 o g 7 Jan 05 2020 six.txt\r\n");
                conn.closeData();
            }
            conn.reply("226 Done");
            // The second listing gets the word "port" where a number belongs. That fails the
            // listing but not the session, so QUIT still arrives.
            conn.answer("229 Entering Extended Passive Mode (|||port|)");
            conn.serveUntilClosed();
        },
        QStringLiteral("::1"));
    const auto client = clientOf(peer);
    QFuture<QList<RemoteEntry>> listing = client->list();
    ASSERT_FALSE(failureOf(listing));
    ASSERT_EQ(listing.result().size(), 1);
    EXPECT_EQ(listing.result()[0].name, QStringLiteral("six.txt"));
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->list())),
        QStringLiteral("Invalid server response: Could not parse passive mode port from "
                       "response: 229 Entering Extended Passive Mode (|||port|)"));
    ftpErrorOf(client->disconnect());
    ASSERT_TRUE(peer.waitForHandled(1));
    EXPECT_EQ(peer.commands(0), afterLogin({"FEAT", "EPSV", "LIST", "EPSV", "QUIT"}));
}

// --- Uploads ------------------------------------------------------------------------------

TEST(ScriptedUpload, SendsTheFileInPiecesWithProgress)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray content;
        // Pairs of bytes sent so far and the file's size, one for each piece of 32768 bytes.
        // 100000 bytes give three full pieces, up to 98304, and a last one of 1696. An empty file
        // makes no call.
        std::vector<std::pair<qint64, std::optional<qint64>>> progress;
    } cases[] = {
        {"empty", {}, {}},
        {"small", "hello\r\nworld\n", {{13, 13}}},
        {"three pieces and a bit", QByteArray(100000, '\0').replace(0, 5, "start"),
            {{32768, 100000}, {65536, 100000}, {98304, 100000}, {100000, 100000}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString local = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(local, c.content));
        // Filled by the server's handler and compared after scriptedExchange() has returned. The
        // small file mixes CR LF and LF, 13 bytes in all, and must arrive unchanged.
        QByteArray received;
        const auto server = [&received](ScriptedFtpConnection &conn) {
            conn.login();
            conn.answer(conn.openPassive());
            conn.answer("150 Send it");
            if (conn.acceptData())
                received = conn.receiveData();
            // Sent after the data has been read to its end; the client waits for this reply before
            // it calls the upload done.
            conn.reply("226 Stored");
            conn.serveUntilClosed();
        };
        EXPECT_EQ(scriptedExchange(server,
                      [&](FTPClient &client) {
                          ProgressLog progress;
                          EXPECT_FALSE(ftpErrorOf(client.upload(
                              local, QStringLiteral("remote name"), progress.callback())));
                          EXPECT_EQ(progress.calls, c.progress);
                      }),
            afterLogin({"PASV", "STOR remote name", "QUIT"}));
        EXPECT_EQ(received, c.content);
    }
}

TEST(ScriptedUpload, UnreadableLocalFileSendsNothing)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QString path;
        // Linux lets a directory be opened for reading and fails only the read, so the client has
        // to notice it before it sends STOR.
        QString error;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("nothing-here")),
            QStringLiteral("Local file error: No such file or directory")},
        {"directory", dir.path(), QStringLiteral("Local file error: Is a directory")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto server = [](ScriptedFtpConnection &conn) {
            conn.login();
            conn.serveUntilClosed();
        };
        EXPECT_EQ(scriptedExchange(server,
                      [&](FTPClient &client) {
                          // Connecting first makes the check stricter: the client could send STOR
                          // now, but must not, as a STOR without data could leave an empty file in
                          // place of the remote one.
                          ASSERT_FALSE(ftpErrorOf(client.connect()));
                          EXPECT_EQ(descriptionOf(ftpErrorOf(client.upload(
                                        c.path, QStringLiteral("important.txt"), {}))),
                              c.error);
                      }),
            afterLogin({"QUIT"}));
    }
}

TEST(ScriptedUpload, RefusedStorKeepsTheRepliesInStep)
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(writeFile(local, "abc"));
    // The refusal is the whole answer to STOR: nothing more is owed or waited for.
    const struct
    {
        const char *name;
        QByteArray refusal;
        QString error;
    } cases[] = {
        {"one line", "553 Not allowed\r\n", QStringLiteral("Server error: 553 Not allowed")},
        {"multi-line", "553-Not allowed\r\n  with an indented line\r\n\r\n553 End\r\n",
            QStringLiteral("Server error: 553-Not allowed\n  with an indented line\n\n553 End")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray refusal = c.refusal;
        const auto server = [refusal](ScriptedFtpConnection &conn) {
            conn.login();
            conn.answer(conn.openPassive());
            // Takes STOR; the refusal is then sent raw, because one row spans several lines.
            conn.readCommand();
            conn.send(refusal);
            // Read only when the next command comes. A client that waited for a completion reply
            // after the refusal would sit here until its timeout.
            conn.answer("250 Changed");
            conn.serveUntilClosed();
        };
        EXPECT_EQ(scriptedExchange(server,
                      [&](FTPClient &client) {
                          EXPECT_EQ(descriptionOf(
                                        ftpErrorOf(client.upload(local, QStringLiteral("f"), {}))),
                              c.error);
                          EXPECT_FALSE(ftpErrorOf(client.changeDirectory(QStringLiteral("/"))));
                      }),
            afterLogin({"PASV", "STOR f", "CWD /", "QUIT"}));
    }
}

TEST(ScriptedUpload, DataConnectionClosedByServerFailsTheWrite)
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("big"));
    // 64 MiB is more than the socket buffers are expected to take, so the client is still writing
    // when the server closes. A small file might be written completely before the close is
    // noticed.
    ASSERT_TRUE(writeFile(local, QByteArray(64 * 1024 * 1024, 'z')));
    const auto server = [](ScriptedFtpConnection &conn) {
        conn.login();
        conn.answer(conn.openPassive());
        conn.answer("150 Send it");
        conn.acceptData();
        conn.closeData();
        // The client reports the failed write and not this text, but it has to read the reply so
        // that QUIT can follow.
        conn.reply("426 Aborted");
        conn.serveUntilClosed();
    };
    EXPECT_EQ(scriptedExchange(server,
                  [&](FTPClient &client) {
                      const std::optional<FTPError> error
                          = ftpErrorOf(client.upload(local, QStringLiteral("big"), {}));
                      ASSERT_TRUE(error);
                      EXPECT_EQ(error->errorCase(), FTPError::Case::transferFailed);
                      // Only the start is compared, since the system may give either a broken pipe
                      // or a reset connection as the reason.
                      EXPECT_TRUE(error->message().startsWith(QStringLiteral("Write failed: ")))
                          << error->what();
                  }),
        afterLogin({"PASV", "STOR big", "QUIT"}));
}

TEST(ScriptedUpload, LocalReadFailureIsTheSystemsError)
{
    // A regular file whose first read fails with an I/O error.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    const auto server = [](ScriptedFtpConnection &conn) {
        conn.login();
        conn.answer(conn.openPassive());
        conn.answer("150 Send it");
        conn.acceptData();
        conn.receiveData();
        // The server cannot know that the file was cut short and confirms it. The client must fail
        // the upload all the same and read this reply, so that CWD gets its own 250.
        conn.reply("226 Stored what came");
        conn.answer("250 OK");
        conn.serveUntilClosed();
    };
    EXPECT_EQ(scriptedExchange(server,
                  [&](FTPClient &client) {
                      // Takes the exception itself instead of an FTPError, because the test is
                      // about its type.
                      const std::exception_ptr failure
                          = failureOf(client.upload(unreadable, QStringLiteral("m"), {}));
                      ASSERT_TRUE(failure);
                      try {
                          std::rethrow_exception(failure);
                      } catch (const LocalReadError &error) {
                          EXPECT_EQ(error.message(), QStringLiteral("Input/output error"));
                      } catch (...) {
                          ADD_FAILURE() << "not a LocalReadError";
                      }
                      EXPECT_FALSE(ftpErrorOf(client.changeDirectory(QStringLiteral("/"))));
                  }),
        afterLogin({"PASV", "STOR m", "CWD /", "QUIT"}));
}

// --- Downloads ----------------------------------------------------------------------------

struct DownloadScript
{
    // The defaults describe a successful download of five bytes; a test changes only the replies
    // it is about.
    QByteArray sizeReply = "213 5";
    QByteArray retrReply = "150 Opening";
    QByteArray data = "hello";
    QByteArray completion = "226 Done";
};

// Plays one download on a new connection: SIZE, PASV and RETR, in the order the client sends them.
// Whatever comes later is left to serveUntilClosed().
void serveDownload(ScriptedFtpConnection &conn, const DownloadScript &script)
{
    conn.login();
    conn.answer(script.sizeReply);
    conn.answer(conn.openPassive());
    conn.answer(script.retrReply);
    // Only a 1xx reply announces data. After a refusal nothing is sent, and no completion reply is
    // owed.
    if (script.retrReply.startsWith('1') && conn.acceptData()) {
        conn.sendData(script.data);
        conn.closeData();
        conn.reply(script.completion);
    }
    conn.serveUntilClosed();
}

TEST(ScriptedDownload, SizeRepliesGiveTheTotal)
{
    QTemporaryDir dir;
    const struct
    {
        QByteArray sizeReply;
        // Empty when the size is not known. Only a number after 213 counts, and text behind it is
        // ignored. A refused or unreadable SIZE does not stop the download, it just leaves the
        // progress without a total.
        std::optional<qint64> total;
    } cases[] = {
        {"213 5", 5},
        {"213 5 bytes", 5},
        {"213", std::nullopt},
        {"213 five", std::nullopt},
        {"550 SIZE not allowed", std::nullopt},
        {"500 Unknown command", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sizeReply.constData());
        DownloadScript script;
        script.sizeReply = c.sizeReply;
        const QString local = dir.filePath(QStringLiteral("sized"));
        EXPECT_EQ(
            scriptedExchange([script](ScriptedFtpConnection &conn) { serveDownload(conn, script); },
                [&](FTPClient &client) {
                    ProgressLog progress;
                    EXPECT_FALSE(ftpErrorOf(
                        client.download(QStringLiteral("/r/f.txt"), local, progress.callback())));
                    EXPECT_EQ(readFile(local), QByteArray("hello"));
                    // Five bytes come as a single piece, so there is one progress call whatever
                    // SIZE said.
                    ASSERT_EQ(progress.calls.size(), 1u);
                    EXPECT_EQ(progress.calls[0].first, 5);
                    EXPECT_EQ(progress.calls[0].second, c.total);
                }),
            afterLogin({"SIZE /r/f.txt", "PASV", "RETR /r/f.txt", "QUIT"}));
    }
}

TEST(ScriptedDownload, FailuresLeaveTheDestinationAsItWas)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        // In the first row every byte arrives and only the final reply is bad, which shows that
        // the destination is not replaced before the server has confirmed.
        DownloadScript script;
        QString error;
    } cases[] = {
        {"451 after every byte", DownloadScript {"213 5", "150 Opening", "hello", "451 Aborted"},
            QStringLiteral("Transfer failed: 451 Aborted")},
        {"RETR refused", DownloadScript {"550 No such file", "550 No such file", {}, {}},
            QStringLiteral("Server error: 550 No such file")},
    };
    for (const auto &c : cases) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (existing ? ", existing file" : ", no file"));
            const QString local = dir.filePath(QStringLiteral("kept.txt"));
            // The rows share one directory, so what the pass before left has to go first.
            QFile::remove(local);
            if (existing) {
                ASSERT_TRUE(writeFile(local, "precious"));
            }
            const DownloadScript script = c.script;
            ScriptedFtpPeer peer(
                [script](ScriptedFtpConnection &conn) { serveDownload(conn, script); });
            const auto client = clientOf(peer);
            EXPECT_EQ(descriptionOf(ftpErrorOf(client->download(QStringLiteral("f"), local, {}))),
                c.error);
            if (existing) {
                EXPECT_EQ(readFile(local), QByteArray("precious"));
            } else {
                EXPECT_FALSE(QFileInfo::exists(local));
            }
            // Hidden files are counted too, because a temporary file may have a name that starts
            // with a dot. The only file allowed is kept.txt itself.
            EXPECT_EQ(
                QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), existing ? 1 : 0)
                << "a temporary file was left behind";
            ftpErrorOf(client->disconnect());
        }
    }
}

TEST(ScriptedDownload, EmptyFileAndReplacedFile)
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("out.bin"));
    ASSERT_TRUE(writeFile(local, "old contents that are longer"));
    // Mode 0600 differs from what a new file gets under a common umask such as 022, which is 0644,
    // so the check below can tell a kept mode from a fresh one.
    ASSERT_TRUE(QFile::setPermissions(local, QFile::ReadOwner | QFile::WriteOwner));

    // The empty file comes first and must still replace the old contents; the second pass then
    // writes 200000 bytes over the empty file.
    for (const QByteArray &content : {QByteArray(), QByteArray(200000, 'q')}) {
        SCOPED_TRACE(content.size());
        DownloadScript script;
        script.sizeReply = "213 " + QByteArray::number(content.size());
        script.data = content;
        ScriptedFtpPeer peer(
            [script](ScriptedFtpConnection &conn) { serveDownload(conn, script); });
        const auto client = clientOf(peer);
        ProgressLog progress;
        EXPECT_FALSE(ftpErrorOf(client->download(QStringLiteral("f"), local, progress.callback())));
        EXPECT_EQ(readFile(local), content);
        EXPECT_EQ(progress.calls.empty(), content.isEmpty());
        if (!progress.calls.empty()) {
            // The last call must give the full size for both numbers, here 200000 of 200000; how
            // many calls came before is left open.
            EXPECT_EQ(progress.calls.back(),
                std::make_pair(qint64(content.size()), std::optional<qint64>(content.size())));
        }
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(local).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600) << "the replaced file's mode is kept";
        ftpErrorOf(client->disconnect());
    }
}

// A download replaces its destination the way a plain create that truncates would: a file
// already there (or a symlink's target) keeps its mode, so its new content is no more
// readable than the old; a new file gets 0666 less the process's real umask.
TEST(ScriptedDownload, DestinationModeIsKeptOrFollowsTheUmask)
{
    const struct
    {
        const char *name;
        // Empty when there is no file before the download.
        std::optional<mode_t> existing;
        bool throughSymlink;
        mode_t umask;
        // For a new file this is 0666 without the umask's bits: 077 leaves 0600 and 002 leaves
        // 0664. An existing 0666 stays as it is, even though umask 022 would give a new file 0644.
        mode_t expected;
    } cases[] = {
        {"replaced 600", 0600, false, 022, 0600},
        {"replaced 640", 0640, false, 022, 0640},
        {"replaced 666", 0666, false, 022, 0666},
        {"replaced 600 through a symlink", 0600, true, 022, 0600},
        {"new under umask 077", std::nullopt, false, 077, 0600},
        {"new under umask 002", std::nullopt, false, 002, 0664},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target"));
        const QString destination
            = c.throughSymlink ? dir.filePath(QStringLiteral("link")) : target;
        if (c.existing) {
            ASSERT_TRUE(writeFile(target, "old"));
            // chmod() ignores the umask, so the file has exactly the mode of the row.
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), *c.existing), 0);
        }
        if (c.throughSymlink) {
            ASSERT_TRUE(QFile::link(target, destination));
        }
        // The umask belongs to the whole process, threads included. It is set after the files have
        // been prepared and put back right after the exchange, so that it affects only the
        // download.
        const mode_t savedMask = ::umask(c.umask);
        EXPECT_EQ(scriptedExchange(
                      [](ScriptedFtpConnection &conn) { serveDownload(conn, DownloadScript()); },
                      [&](FTPClient &client) {
                          EXPECT_FALSE(
                              ftpErrorOf(client.download(QStringLiteral("f"), destination, {})));
                      }),
            afterLogin({"SIZE f", "PASV", "RETR f", "QUIT"}));
        ::umask(savedMask);
        EXPECT_EQ(readFile(target), QByteArray("hello"));
        // A symlink must still be one afterwards: the new content goes into its target, and the
        // link is not replaced by a file.
        EXPECT_EQ(QFileInfo(destination).isSymLink(), c.throughSymlink);
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
        // The mask takes in the setuid, setgid and sticky bits as well, so none of them may
        // appear.
        EXPECT_EQ(status.st_mode & 07777, c.expected);
    }
}

TEST(ScriptedDownload, LocalWriteFailureKeepsTheDestination)
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("limited"));
    ASSERT_TRUE(writeFile(local, "precious"));
    DownloadScript script;
    script.sizeReply = "213 300000";
    script.data = QByteArray(300000, 'w');
    ScriptedFtpPeer peer([script](ScriptedFtpConnection &conn) { serveDownload(conn, script); });
    const auto client = clientOf(peer);
    // Connects before the limit is set, so only the download itself runs under it.
    ASSERT_FALSE(ftpErrorOf(client->connect()));

    // Files of this process may not grow beyond 100000 bytes while the download runs.
    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered; with the hard limit untouched, the old value can be restored
    // without special rights.
    limited.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is stored and checked later, so that the limit is lifted before anything else in
    // the process writes to a file. Growing past it also raises SIGXFSZ, which ends a process by
    // default; the write error is seen only where that signal does not act.
    const std::optional<FTPError> error
        = ftpErrorOf(client->download(QStringLiteral("f"), local, {}));
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(descriptionOf(error), QStringLiteral("Local file error: File too large"));
    EXPECT_EQ(readFile(local), QByteArray("precious"));
    // The one file left is the old one, so the partly written data has been removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    ftpErrorOf(client->disconnect());
}

TEST(ScriptedDownload, UncreatableDestinationNamesThePathAndTheReason)
{
    QTemporaryDir dir;
    const QString intoDirectory = dir.path();
    // "plain" is a file, so nothing can be created below it and the system reports "Not a
    // directory".
    const QString underFile = dir.filePath(QStringLiteral("plain/child"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
    // The system's reason comes with the place.
    const std::pair<QString, QString> cases[] = {
        {intoDirectory, QStringLiteral("Is a directory")},
        {underFile, QStringLiteral("Not a directory")},
    };
    for (const auto &[local, reason] : cases) {
        SCOPED_TRACE(local.toStdString());
        ScriptedFtpPeer peer(
            [](ScriptedFtpConnection &conn) { serveDownload(conn, DownloadScript()); });
        const auto client = clientOf(peer);
        EXPECT_EQ(descriptionOf(ftpErrorOf(client->download(QStringLiteral("f"), local, {}))),
            QStringLiteral("Local file error: Could not create file at ") + local
                + QStringLiteral(": ") + reason);
        // The 502 comes after the script has been used up, so SIZE, PASV and RETR were sent and
        // the 226 was read before the error was reported. Had the client stopped before SIZE, CWD
        // would have got "213 5"; with the completion unread, "226 Done".
        EXPECT_EQ(descriptionOf(ftpErrorOf(client->changeDirectory(QStringLiteral("/")))),
            QStringLiteral("Server error: 502 Not here"));
        ftpErrorOf(client->disconnect());
    }
    // Neither obstacle may be removed to make room: the directory is still there and the file
    // keeps its content.
    EXPECT_TRUE(QFileInfo(intoDirectory).isDir());
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("plain"))), QByteArray("x"));
}

} // namespace
