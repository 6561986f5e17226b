// orvanta-ftp against hostile names, a full disk and a reader that stops early: names a
// server chooses can never drive the terminal, a download that cannot be stored leaves the
// old file alone, and a closed pipe ends a listing at once.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/qtprinters.h"
#include "support/scriptedftppeer.h"

namespace {

using Orvanta::Testing::ScriptedFtpConnection;
using Orvanta::Testing::ScriptedFtpPeer;

struct TerminalRun
{
    int exitCode = -1;
    QByteArray screen; // everything the terminal received, standard output and error alike
};

// Runs the tool with a pseudo-terminal as its standard input, output and error.
TerminalRun runOnTerminal(const QList<QByteArray> &arguments)
{
    const QByteArray tool = QFile::encodeName(qEnvironmentVariable("ORVANTA_FTP_TOOL"));
    QList<QByteArray> argv {tool};
    argv += arguments;
    std::vector<char *> pointers;
    for (QByteArray &argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0)
        return {};
    if (child == 0) {
        ::execv(tool.constData(), pointers.data());
        ::_exit(127);
    }
    TerminalRun run;
    char block[4096];
    for (;;) {
        const ssize_t count = ::read(master, block, sizeof block);
        if (count > 0)
            run.screen.append(block, count);
        else if (count < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the tool has exited and closed the terminal
    }
    ::close(master);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Serves the listing for every LIST and the file for every RETR, anything else with a yes.
void serveListing(
    ScriptedFtpConnection &connection, const QByteArray &listing, const QByteArray &file = {})
{
    connection.login();
    while (const std::optional<QByteArray> command = connection.readCommand()) {
        if (*command == "QUIT") {
            connection.reply("221 Bye");
            return;
        }
        if (*command == "PASV") {
            connection.reply(connection.openPassive());
        } else if (command->startsWith("SIZE")) {
            connection.reply("213 " + QByteArray::number(file.size()));
        } else if (command->startsWith("LIST") || command->startsWith("RETR")) {
            connection.acceptData();
            connection.reply("150 Here it comes");
            connection.sendData(command->startsWith("LIST") ? listing : file);
            connection.closeData();
            connection.reply("226 Done");
        } else {
            connection.reply("250 Fine");
        }
    }
}

QByteArray line(const QByteArray &name)
{
    return "-rw-r--r--   1 owner    group           7 Mar  7  2024 " + name + "\r\n";
}

// The bytes that may reach a terminal raw: printable text and the terminal's own line ends.
bool isSafeOnATerminal(const QByteArray &screen, QByteArray &offending)
{
    for (qsizetype i = 0; i < screen.size(); ++i) {
        const auto byte = uchar(screen[i]);
        const bool c0OrDel = (byte < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7f;
        // C1 controls are U+0080 to U+009F, that is C2 80 to C2 9F in UTF-8.
        const bool c1 = byte == 0xc2 && i + 1 < screen.size() && uchar(screen[i + 1]) >= 0x80
            && uchar(screen[i + 1]) <= 0x9f;
        if (c0OrDel || c1) {
            offending = screen.mid(std::max<qsizetype>(0, i - 8), 16).toHex(' ');
            return false;
        }
    }
    return true;
}

TEST(OrvantaFtpOnATerminal, ControlCharactersInNamesAreShownEscaped)
{
    struct Name
    {
        QByteArray raw;
        QByteArray shown;
    };
    const QList<Name> names = {
        {"red\x1b[31mtext", "red\\x1b[31mtext"},
        {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07"},
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {"csi\xc2\x9b"
         "2J",
            "csi\\x9b2J"},
        {"del\x7f", "del\\x7f"},
        {"tab\tinside", "tab\\x09inside"},
        {"nul\x01soh", "nul\\x01soh"},
        {"back\\slash", "back\\\\slash"},
    };
    QByteArray listing;
    for (const Name &name : names)
        listing += line(name.raw);
    ScriptedFtpPeer peer(
        [&](ScriptedFtpConnection &connection) { serveListing(connection, listing); });

    const TerminalRun run
        = runOnTerminal({"--port", QByteArray::number(peer.port()), peer.host().toLatin1(), "ls"});
    EXPECT_EQ(run.exitCode, 0) << run.screen.toStdString();
    QByteArray offending;
    EXPECT_TRUE(isSafeOnATerminal(run.screen, offending)) << offending.toStdString();
    for (const Name &name : names)
        EXPECT_TRUE(run.screen.contains(" " + name.shown + "\r\n")) << name.shown.toStdString();
}

// A failure's text quotes the server; it reaches the terminal escaped like a name.
TEST(OrvantaFtpOnATerminal, ControlCharactersInServerMessagesAreShownEscaped)
{
    const QByteArray hostile = "\x1b[2J\x1b]0;title\x07\xc2\x9b"
                               "31m\x7f";
    const QByteArray shown = "\\x1b[2J\\x1b]0;title\\x07\\x9b31m\\x7f";
    struct Case
    {
        const char *what;
        std::function<void(ScriptedFtpConnection &)> script;
        QList<QByteArray> command;
    };
    const QList<Case> cases = {
        {"refused login",
            [&](ScriptedFtpConnection &c) {
                c.reply("220 Hello");
                c.answer("331 Password");
                c.answer("530 " + hostile);
                c.serveUntilClosed();
            },
            {"ls"}},
        {"refused directory",
            [&](ScriptedFtpConnection &c) {
                c.login();
                c.answer("550 " + hostile);
                c.serveUntilClosed();
            },
            {"ls", "dir"}},
        {"several lines",
            [&](ScriptedFtpConnection &c) {
                c.login();
                c.answer("550-first " + hostile + "\r\n550 last");
                c.serveUntilClosed();
            },
            {"rm", "file"}},
        {"unreadable passive reply",
            [&](ScriptedFtpConnection &c) {
                c.login();
                c.answerFeatureRequest();
                c.answer("227 " + hostile);
                c.serveUntilClosed();
            },
            {"ls"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedFtpPeer peer(c.script);
        const TerminalRun run = runOnTerminal(
            QList<QByteArray> {"--port", QByteArray::number(peer.port()), peer.host().toLatin1()}
            + c.command);
        EXPECT_EQ(run.exitCode, 1) << run.screen.toStdString();
        QByteArray offending;
        EXPECT_TRUE(isSafeOnATerminal(run.screen, offending)) << offending.toStdString();
        EXPECT_TRUE(run.screen.contains(shown)) << run.screen.toStdString();
    }
}

// A listing that is not valid UTF-8 shows nothing at all rather than raw bytes.
TEST(OrvantaFtpOnATerminal, InvalidUtf8ListingShowsNothingRaw)
{
    const QByteArray listing = line("fine") + line("\xff\xfe\x1b[31m\xc0\x80");
    ScriptedFtpPeer peer(
        [&](ScriptedFtpConnection &connection) { serveListing(connection, listing); });
    const TerminalRun run
        = runOnTerminal({"--port", QByteArray::number(peer.port()), peer.host().toLatin1(), "ls"});
    EXPECT_EQ(run.exitCode, 0) << run.screen.toStdString();
    QByteArray offending;
    EXPECT_TRUE(isSafeOnATerminal(run.screen, offending)) << offending.toStdString();
    EXPECT_FALSE(run.screen.contains('\xff'));
}

// A download onto a small, full tmpfs (mounted in a mount namespace of its own): the tool
// fails with the system's message, and the file already there and nothing else remains.
TEST(OrvantaFtpOnAFullDisk, FailedDownloadKeepsTheOldFile)
{
    const QByteArray file(2 * 1024 * 1024, 'd');
    ScriptedFtpPeer peer(
        [&](ScriptedFtpConnection &connection) { serveListing(connection, {}, file); });
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const QString script
        = QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 99\n"
                         "printf old > \"$1/file\"\n"
                         "\"$2\" --port \"$3\" \"$4\" get big.bin \"$1/file\"\n"
                         "echo \"exit $?\"; cat \"$1/file\"; echo; ls -A \"$1\"\n");
    QProcess shell;
    shell.start(QStringLiteral("unshare"),
        {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), script,
            QStringLiteral("sh"), mountPoint.path(), qEnvironmentVariable("ORVANTA_FTP_TOOL"),
            QString::number(peer.port()), peer.host()});
    ASSERT_TRUE(shell.waitForFinished(120000));
    const QByteArray out = shell.readAllStandardOutput();
    const QByteArray err = shell.readAllStandardError();
    // Nothing printed: the script stopped before the download, at unshare or mount.
    if (out.isEmpty())
        GTEST_SKIP() << "no private tmpfs here (unshare --mount and mount -t tmpfs): "
                     << err.toStdString();
    EXPECT_EQ(out, "exit 1\nold\nfile\n") << err.toStdString();
    EXPECT_TRUE(err.contains("No space left on device")) << err.toStdString();
}

// `orvanta-ftp ls | head`: once the reader has closed the pipe, the listing stops at once
// rather than being read to its end, and the tool ends the way a closed pipe ends any
// program; where that signal is ignored, it fails in words instead.
TEST(OrvantaFtpIntoAPipe, AClosedPipeStopsTheListingAtOnce)
{
    // Together far more than the socket's and the pipe's buffers can hold.
    const QByteArray block = line("name").repeated(1000);
    constexpr int blocks = 500;
    const struct
    {
        const char *name;
        bool signalIgnored;
    } cases[] = {{"signal at its default", false}, {"signal ignored", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> cutShort = false;
        ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
            connection.login();
            connection.answerFeatureRequest();
            connection.answer(connection.openPassive());
            connection.answer("150 Here it comes");
            connection.acceptData();
            int sent = 0;
            while (sent < blocks && connection.sendData(block))
                ++sent;
            cutShort = sent < blocks;
            connection.closeData();
            connection.reply(cutShort ? "426 Connection closed" : "226 Done");
            connection.serveUntilClosed();
        });

        const QByteArray tool = QFile::encodeName(qEnvironmentVariable("ORVANTA_FTP_TOOL"));
        QByteArray port = QByteArray::number(peer.port());
        QByteArray host = peer.host().toLatin1();
        QByteArray portOption = "--port", ls = "ls";
        char *argv[] = {const_cast<char *>(tool.constData()), portOption.data(), port.data(),
            host.data(), ls.data(), nullptr};
        int out[2], err[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGPIPE, c.signalIgnored ? SIG_IGN : SIG_DFL);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            ::execv(tool.constData(), argv);
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        // The first bytes of the listing, then the reader has seen enough.
        char first[16];
        EXPECT_GT(::read(out[0], first, sizeof first), 0);
        ::close(out[0]);
        QByteArray errors;
        char chunk[4096];
        for (ssize_t count; (count = ::read(err[0], chunk, sizeof chunk)) > 0;)
            errors.append(chunk, count);
        ::close(err[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        ASSERT_TRUE(peer.waitForHandled(1));
        EXPECT_TRUE(cutShort) << "the whole listing was read";
        EXPECT_EQ(peer.commands(0).value(peer.commands(0).size() - 1), "QUIT");
        if (c.signalIgnored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
            EXPECT_EQ(errors, "Local file error: standard output: Broken pipe\n");
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
            EXPECT_EQ(errors, "");
        }
    }
}

} // namespace
