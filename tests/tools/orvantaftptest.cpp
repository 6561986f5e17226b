/*
 * Calls the orvanta-ftp tool with argument lists and input, and judges it by exit status, standard
 * output and standard error: 0 is success, 1 a failure of the operation, 2 a bad call. The usage
 * tests need no server. The argument tests use a silent listener to show that nothing connected
 * and a scripted peer to read back the bytes sent. The remaining tests drive pyftpdlib and vsftpd,
 * and vsftpd alone for TLS, and check the result directly in the server's folder. Options go
 * before the host, the command and its arguments after it.
 */
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/ftpserverprocess.h"
#include "support/scriptedftppeer.h"
#include "support/testcertificates.h"
#include "support/testfiles.h"
#include "toolrun.h"

using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

// The fixed seed gives the same bytes on every run, so a failure can be repeated. The buffer may
// start uninitialised because the loop writes each byte, keeping the low 8 bits of each 32-bit
// number.
QByteArray randomBytes(qsizetype size)
{
    std::mt19937 random(42);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random());
    return bytes;
}

TEST(OrvantaFtpUsage, BadCallsPrintTheUsageAndExitWithTwo)
{
    // In turn: nothing at all, no command, an unknown command, a missing argument, a port that is
    // no number, a password given as an option, two TLS modes at once, and a pin of 2 bytes where
    // a SHA-256 fingerprint has 32.
    const QStringList calls[] = {
        {},
        {u"127.0.0.1"_s},
        {u"127.0.0.1"_s, u"list"_s},
        {u"127.0.0.1"_s, u"get"_s, u"only-one"_s},
        {u"--port"_s, u"none"_s, u"127.0.0.1"_s, u"ls"_s},
        {u"--password"_s, u"secret"_s, u"127.0.0.1"_s, u"ls"_s},
        {u"--tls"_s, u"--implicit-tls"_s, u"127.0.0.1"_s, u"ls"_s},
        {u"--tls"_s, u"--pin"_s, u"AB:CD"_s, u"127.0.0.1"_s, u"ls"_s},
    };
    for (const QStringList &call : calls) {
        const ToolRun run = runTool(call);
        EXPECT_EQ(run.exitCode, 2) << call.join(u' ').toStdString();
        // The usage has to be the first thing on standard error, and the text is matched word for
        // word: a new option or a new order of options in the tool needs a change here as well.
        EXPECT_TRUE(run.err.startsWith(
            "usage: orvanta-ftp [--port N] [--user NAME] [--password-stdin] "
            "[--tls] [--implicit-tls] "
            "[--ca-file FILE] [--pin FINGERPRINT] [--parallel N] "
            "[--existing WHAT] [--direction up|down] [--compare times|content] [--delete] "
            "[--dry-run] "
            "[--limit-rate RATE] [--no-keep-times] [--sftp] [--identity FILE] "
            "[--known-hosts FILE] [--host-key FINGERPRINT] HOST COMMAND [ARGS]\n"))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(OrvantaFtpUsage, BadFolderOptionsSayWhatIsWrongBeforeTheUsage)
{
    // 11 is the first number above the allowed range of 1 to 10, and -1 lies below it. A rate of 0
    // is refused like a word; it does not mean unlimited.
    const std::pair<QStringList, QByteArray> calls[] = {
        {{u"--parallel"_s, u"11"_s}, "--parallel takes a number of files from 1 to 10, not "},
        {{u"--parallel"_s, u"-1"_s}, "--parallel takes a number of files from 1 to 10, not "},
        {{u"--limit-rate"_s, u"fast"_s}, "--limit-rate takes bytes a second, with K, M or G"},
        {{u"--limit-rate"_s, u"0"_s}, "--limit-rate takes bytes a second, with K, M or G"},
        // The value is quoted escaped: it cannot drive the terminal either.
        {{u"--limit-rate"_s, u"\x1b[2J"_s}, "--limit-rate takes bytes a second, with K, M or G"},
    };
    for (const auto &[options, message] : calls) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        // The rest of the call is a complete get -r, so the option's value is the only thing that
        // can be refused.
        const ToolRun run = runTool(
            options + QStringList {u"127.0.0.1"_s, u"get"_s, u"-r"_s, u"remote"_s, u"local"_s});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("orvanta-ftp: " + message)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("\nusage: orvanta-ftp ")) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains('\x1b')) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // Here the option itself is well formed but does not fit the command: ls transfers nothing
    // whose time could be kept.
    const ToolRun listing = runTool({u"--no-keep-times"_s, u"127.0.0.1"_s, u"ls"_s});
    EXPECT_EQ(listing.exitCode, 2);
    EXPECT_TRUE(listing.err.startsWith(
        "orvanta-ftp: --no-keep-times is for get, put, get -r, put -r and sync\n"))
        << listing.err.toStdString();
}

TEST(OrvantaFtpUsage, HelpAndVersionGoToStandardOutputAndExitWithZero)
{
    // --help needs neither a host nor a command. Its text goes to standard output, while the same
    // usage after a bad call goes to standard error.
    const ToolRun help = runTool({u"--help"_s});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("usage: orvanta-ftp [--port N]")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("\n  --password-stdin ")) << help.out.toStdString();

    const ToolRun version = runTool({u"--version"_s});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
    EXPECT_EQ(version.out, "orvanta-ftp " + QByteArray(ORVANTA_TEST_VERSION) + "\n");
}

TEST(OrvantaFtpUsage, UnreachableServerIsAFailure)
{
    // Nothing listens on port 1 of the loopback.
    const ToolRun run = runTool({u"--port"_s, u"1"_s, u"127.0.0.1"_s, u"ls"_s});
    // The call is well formed, so the failure is 1 and not the 2 of a bad call.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("Connection failed: ")) << run.err.toStdString();
}

/// A loopback port that listens and never answers. Whether anything connected to it shows
/// in its queue of accepted connections, which the kernel fills before connect() returns.
class SilentListener
{
public:
    // Leaves the port 0 in the address, so bind() picks a free one, and reads the choice back with
    // getsockname(). If a step fails, m_port stays 0; a test has to check that before it relies on
    // the listener.
    SilentListener()
    {
        // SOCK_NONBLOCK lets accept4() return at once when nobody has connected, where it would
        // otherwise wait for ever. SOCK_CLOEXEC keeps a program started by the test from
        // inheriting the socket.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The order matters, and || stops at the first failure: the port is known only after
        // bind(), and connections can queue only after listen().
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_fd); }
    // A copy would hold the same descriptor, and the first of the two to be destroyed would close
    // it for both.
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    quint16 port() const { return m_port; }
    // Takes one connection off the queue and closes it, so a second call answers for the next
    // connection, not for the same one. Ask only after the tool has ended; before that, false may
    // just mean not yet.
    bool wasConnectedTo() const
    {
        const int accepted = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0)
            return false;
        ::close(accepted);
        return true;
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// An argument that cannot be sent, a password that is not text among them, is refused
// before anything connects.
TEST(OrvantaFtpArguments, ARefusedArgumentOpensNoConnection)
{
    struct Case
    {
        QStringList call; // after the options
        QByteArray input;
        QByteArray message;
    };
    // Where several bytes are bad, the first one is named: a\r\nb is reported for its CR. In mv
    // only the second path is bad, and that too must be found before connecting. The inputs with a
    // NUL give their length, 6 and 8, because a plain literal would end at the NUL. The last three
    // are not UTF-8: \xe9 and \xc3 begin sequences that the line end cuts short, and \xff cannot
    // occur at all.
    const QList<Case> cases = {
        {{u"ls"_s, u"a\rb"_s}, {}, "Invalid argument: CWD path contains a carriage return (CR)"},
        {{u"get"_s, u"a\nb"_s, u"local"_s}, {},
            "Invalid argument: RETR path contains a line feed (LF)"},
        {{u"put"_s, u"local"_s, u"x\ny"_s}, {},
            "Invalid argument: STOR path contains a line feed (LF)"},
        {{u"mv"_s, u"a"_s, u"b\r"_s}, {},
            "Invalid argument: RNTO path contains a carriage return (CR)"},
        {{u"rm"_s, u"a\n"_s}, {}, "Invalid argument: DELE path contains a line feed (LF)"},
        {{u"rmdir"_s, u"a\n"_s}, {}, "Invalid argument: RMD path contains a line feed (LF)"},
        {{u"mkdir"_s, u"a\r\nb"_s}, {},
            "Invalid argument: MKD path contains a carriage return (CR)"},
        {{u"ls"_s}, QByteArray("pa\0ss\n", 6),
            "Invalid argument: PASS password contains a NUL character"},
        {{u"ls"_s}, QByteArray("\0secret\n", 8),
            "Invalid argument: PASS password contains a NUL character"},
        {{u"ls"_s}, "pa\rss\n", "Invalid argument: PASS password contains a carriage return (CR)"},
        {{u"ls"_s}, "caf\xe9\n", "Invalid argument: the password on standard input is not UTF-8"},
        {{u"ls"_s}, "cut\xc3\n", "Invalid argument: the password on standard input is not UTF-8"},
        {{u"ls"_s}, "\xff\xfe\n", "Invalid argument: the password on standard input is not UTF-8"},
    };
    for (const Case &c : cases) {
        // The input is shown in hex because a NUL or a broken UTF-8 byte would not be readable in
        // the trace.
        SCOPED_TRACE(c.call.join(u' ').toStdString() + " / " + c.input.toHex(' ').toStdString());
        // A new listener for each case, so a connection made in one cannot be taken for one of the
        // next.
        SilentListener listener;
        ASSERT_NE(listener.port(), 0);
        const ToolRun run = runTool(QStringList {u"--port"_s, QString::number(listener.port()),
                                        u"--password-stdin"_s, u"127.0.0.1"_s}
                + c.call,
            c.input);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), (c.message + '\n').toStdString());
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(listener.wasConnectedTo());
    }

    // Sent as it is, the line feed would end the USER command and make PASS x a command of its
    // own. The user name comes from an option, so this case needs no input.
    SilentListener listener;
    const ToolRun user = runTool({u"--port"_s, QString::number(listener.port()), u"--user"_s,
        u"bob\nPASS x"_s, u"127.0.0.1"_s, u"ls"_s});
    EXPECT_EQ(user.exitCode, 1);
    EXPECT_EQ(user.err, "Invalid argument: USER user name contains a line feed (LF)\n");
    EXPECT_FALSE(listener.wasConnectedTo());
}

// The password line reaches PASS byte for byte: no cut at any byte, no replaced character.
TEST(OrvantaFtpArguments, ThePasswordIsSentAsItsUtf8Bytes)
{
    using Orvanta::Testing::ScriptedFtpConnection;
    using Orvanta::Testing::ScriptedFtpPeer;
    ScriptedFtpPeer peer([](ScriptedFtpConnection &connection) {
        connection.login();
        connection.serveUntilClosed();
    });
    // Begins with a byte order mark, which must not be dropped, and goes on with a two-byte
    // character, a space and a three-byte character. The input ends the line with CR LF: both are
    // cut off, and the second line is ignored.
    const QByteArray password = "\xef\xbb\xbfp\xc3\xa4 ss\xe2\x82\xacword";
    const ToolRun run = runTool({u"--port"_s, QString::number(peer.port()), u"--password-stdin"_s,
                                    peer.host(), u"mkdir"_s, u"d"_s},
        password + "\r\nsecond line\n");
    EXPECT_EQ(run.exitCode, 1); // the peer answers MKD with 502
    // The peer serves its connection alongside the test, so its record may be read only once the
    // connection has been handled.
    ASSERT_TRUE(peer.waitForHandled(1));
    const QList<QByteArray> commands = peer.commands(0);
    // Makes sure commands[1] exists before it is read: PASS is expected second, right after the
    // first command of the login.
    ASSERT_GE(commands.size(), 2);
    EXPECT_EQ(commands[1], "PASS " + password);
}

/// What put says of a file whose time the server could not set.
QByteArray timeNotKept(const QString &localPath)
{
    // This is all that standard error holds after a single put, line end included, so the callers
    // compare it for equality.
    return "orvanta-ftp: " + localPath.toUtf8()
        + " was uploaded, but its modification time was not kept: the server cannot set "
          "modification times\n";
}

// Runs each test against both kinds of server. The server is made in SetUp and owned by the
// fixture, so each test starts with its own, and files are put into m_root directly to stand for
// what the server holds.
class OrvantaFtp : public ::testing::TestWithParam<FtpServerProcess::Kind>
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<FtpServerProcess>(GetParam());
        ASSERT_TRUE(m_server->isRunning()) << m_server->startError().toStdString();
        m_root = m_server->rootPath();
    }

    /// Logs in as the fixture's user with the password on standard input; @p options go
    /// before the host.
    ToolRun run(const QStringList &command, const QByteArray &password = "secret\n",
        const QStringList &options = {})
    {
        // The password goes to standard input and never into the arguments. An empty one sends no
        // line at all, which the login test makes use of.
        return runTool(QStringList {u"--port"_s, QString::number(m_server->port()), u"--user"_s,
                           m_server->user(), u"--password-stdin"_s}
                + options + QStringList {m_server->host()} + command,
            password);
    }

    std::unique_ptr<FtpServerProcess> m_server;
    QString m_root;
};

TEST_P(OrvantaFtp, ListsEntriesWithEscapedNames)
{
    const QDateTime old(QDate(2024, 3, 7), QTime(14, 30, 27), Qt::UTC);
    ASSERT_TRUE(writeFile(m_root + u"/small.txt"_s, "hello", old));
    ASSERT_TRUE(writeFile(m_root + u"/two words \u00e9.txt"_s, "abc", old));
    // The name holds an escape byte and a backslash. Both are escaped in the listing, so name\x is
    // shown as name\\x and cannot be mistaken for an escape sequence.
    ASSERT_TRUE(writeFile(m_root + u"/bad\x1b[31mname\\x"_s, "x", old));
    ASSERT_TRUE(QDir(m_root).mkdir(u"docs"_s));
    ASSERT_TRUE(writeFile(m_root + u"/docs/inner.txt"_s, "123", old));
    struct stat docs = {};
    // Read after inner.txt was written, because a new file in docs changes the folder's own
    // modification time. Size and time of the folder depend on the file system and cannot be
    // written down beforehand.
    ASSERT_EQ(::stat(QFile::encodeName(m_root + u"/docs"_s).constData(), &docs), 0);
    // pyftpdlib lists with MLSD, which gives the times to the second. vsftpd's LIST gives
    // files older than six months their day only, newer ones the time of day to the minute.
    const bool exact = GetParam() == FtpServerProcess::Kind::pyftpdlib;
    const QString oldShown
        = exact ? u"2024-03-07T14:30:27+00:00"_s : u"2024-03-07T00:00:00+00:00"_s;

    const ToolRun listing = run({u"ls"_s});
    EXPECT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    EXPECT_EQ(listing.err, QByteArray());
    QStringList lines = QString::fromUtf8(listing.out).split(u'\n', Qt::SkipEmptyParts);
    // Makes the check independent of the order in which a server lists. - sorts before d, and the
    // sizes 1, 3 and 5 order the files, so the folder is the last of the four lines.
    lines.sort();
    ASSERT_EQ(lines.size(), 4) << listing.out.toStdString();
    EXPECT_EQ(lines.mid(0, 3).join(u'\n').toStdString(),
        (u"- 1 "_s + oldShown + u" bad\\x1b[31mname\\\\x\n- 3 "_s + oldShown
            + u" two words \u00e9.txt\n- 5 "_s + oldShown + u" small.txt"_s)
            .toStdString());
    // Splitting at spaces gives four fields only because docs has no space in its name; two words
    // é.txt would give more.
    const QStringList docsFields = lines[3].split(u' ');
    ASSERT_EQ(docsFields.size(), 4) << lines[3].toStdString();
    EXPECT_EQ(docsFields[0], u"d"_s);
    EXPECT_EQ(docsFields[1], QString::number(docs.st_size));
    EXPECT_EQ(docsFields[3], u"docs"_s);
    const QDateTime listed = QDateTime::fromString(docsFields[2], Qt::ISODate);
    const QDateTime made = QDateTime::fromSecsSinceEpoch(docs.st_mtime, Qt::UTC);
    // vsftpd drops the seconds of a recent entry: a folder made at 12:34:56 is listed as 12:34:00,
    // which addSecs(-56) reproduces.
    EXPECT_EQ(listed, exact ? made : made.addSecs(-made.time().second()))
        << docsFields[2].toStdString();

    const ToolRun inner = run({u"ls"_s, u"docs"_s});
    EXPECT_EQ(inner.exitCode, 0) << inner.err.toStdString();
    EXPECT_EQ(inner.out, (u"- 3 "_s + oldShown + u" inner.txt\n"_s).toUtf8());

    const ToolRun missing = run({u"ls"_s, u"no such dir"_s});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.startsWith("Server error: 550")) << missing.err.toStdString();
}

TEST_P(OrvantaFtp, UploadsAndDownloadsByteForByte)
{
    QTemporaryDir local;
    // 3 MiB and 17 bytes of noise, so lost, doubled or swapped blocks show up in the comparison,
    // and so would a changed line end.
    const QByteArray payload = randomBytes(3 * 1024 * 1024 + 17);
    ASSERT_TRUE(writeFile(local.filePath(u"source.bin"_s), payload));

    const ToolRun put = run({u"put"_s, local.filePath(u"source.bin"_s), u"up load.bin"_s});
    EXPECT_EQ(put.exitCode, 0) << put.err.toStdString();
    // No progress bar when standard error is no terminal; vsftpd cannot set the file's time.
    EXPECT_EQ(put.err,
        GetParam() == FtpServerProcess::Kind::vsftpd ? timeNotKept(local.filePath(u"source.bin"_s))
                                                     : QByteArray());
    EXPECT_EQ(readFile(m_root + u"/up load.bin"_s), payload);

    const ToolRun get = run({u"get"_s, u"up load.bin"_s, local.filePath(u"copy.bin"_s)});
    EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
    EXPECT_EQ(get.err, QByteArray());
    EXPECT_EQ(readFile(local.filePath(u"copy.bin"_s)), payload);

    // A refused download must not leave an empty file behind under the local name.
    const ToolRun refused = run({u"get"_s, u"absent.bin"_s, local.filePath(u"absent.bin"_s)});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("Server error: 550")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(local.filePath(u"absent.bin"_s)));

    // The other way round: if the local file cannot be read, no file may appear on the server.
    const ToolRun unreadable = run({u"put"_s, local.filePath(u"nothing-here"_s), u"x.bin"_s});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_TRUE(unreadable.err.startsWith("Local file error: ")) << unreadable.err.toStdString();
    EXPECT_FALSE(QFile::exists(m_root + u"/x.bin"_s));
}

TEST_P(OrvantaFtp, KeepsModificationTimesWhereTheServerCanUnlessToldNot)
{
    QTemporaryDir local;
    const QDateTime old(QDate(2020, 2, 3), QTime(4, 5, 6), Qt::UTC);
    ASSERT_TRUE(writeFile(m_root + u"/page.html"_s, "<p>", old));
    ASSERT_TRUE(writeFile(local.filePath(u"style.css"_s), "p {}", old));
    // Turned into UTC so that the comparison and any printed value use the same zone as old.
    const auto timeOf = [](const QString &path) { return QFileInfo(path).lastModified().toUTC(); };

    const ToolRun get = run({u"get"_s, u"page.html"_s, local.filePath(u"page.html"_s)});
    EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
    EXPECT_EQ(get.err, QByteArray());
    // This holds for both servers: reading a file's time works on vsftpd too, only setting it does
    // not.
    EXPECT_EQ(timeOf(local.filePath(u"page.html"_s)), old);

    const ToolRun put = run({u"put"_s, local.filePath(u"style.css"_s), u"style.css"_s});
    EXPECT_EQ(put.exitCode, 0) << put.err.toStdString();
    if (GetParam() == FtpServerProcess::Kind::pyftpdlib) {
        EXPECT_EQ(put.err, QByteArray());
        EXPECT_EQ(timeOf(m_root + u"/style.css"_s), old);
    } else {
        // vsftpd offers MDTM but not MFMT: the file is there, with the time it was written at.
        EXPECT_EQ(put.err, timeNotKept(local.filePath(u"style.css"_s)));
        EXPECT_GT(timeOf(m_root + u"/style.css"_s), old.addYears(1));
    }

    // get and put write to new names here, fresh.html and fresh.css, so a time left by the
    // transfers above cannot pass for the result. More than a year after old is enough to show
    // that the file carries the time of writing.
    for (const QString &command : {u"get"_s, u"put"_s}) {
        const bool download = command == u"get";
        const QString source = download ? u"page.html"_s : local.filePath(u"style.css"_s);
        const QString destination = download ? local.filePath(u"fresh.html"_s) : u"fresh.css"_s;
        const ToolRun plain
            = run({command, source, destination}, "secret\n", {u"--no-keep-times"_s});
        EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
        // Also on vsftpd: told not to keep the time, the tool has nothing to report.
        EXPECT_EQ(plain.err, QByteArray());
        // A download's destination is already a full local path, an upload's is relative to the
        // server's root.
        EXPECT_GT(timeOf(download ? destination : m_root + u'/' + destination), old.addYears(1))
            << command.toStdString();
    }
}

TEST_P(OrvantaFtp, RenamesRemovesAndMakesDirectories)
{
    ASSERT_TRUE(writeFile(m_root + u"/old name.txt"_s, "data"));

    EXPECT_EQ(run({u"mv"_s, u"old name.txt"_s, u"new name.txt"_s}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(m_root + u"/old name.txt"_s));
    EXPECT_EQ(readFile(m_root + u"/new name.txt"_s), "data");

    EXPECT_EQ(run({u"rm"_s, u"new name.txt"_s}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(m_root + u"/new name.txt"_s));

    EXPECT_EQ(run({u"mkdir"_s, u"fresh dir"_s}).exitCode, 0);
    EXPECT_TRUE(QFileInfo(m_root + u"/fresh dir"_s).isDir());
    EXPECT_EQ(run({u"rmdir"_s, u"fresh dir"_s}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(m_root + u"/fresh dir"_s));

    // The name was removed above, so this second rm has nothing to delete. The server's refusal
    // becomes exit status 1 and its reply code appears in the message.
    const ToolRun gone = run({u"rm"_s, u"new name.txt"_s});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.err.startsWith("Server error: 550")) << gone.err.toStdString();
}

TEST_P(OrvantaFtp, WrongPasswordIsAnAuthenticationFailure)
{
    // The second round gives no input whatever. That must end as a failed login as well, not as a
    // bad call and not in waiting for a password.
    for (const QByteArray &password : {QByteArray("wrong\n"), QByteArray()}) {
        const ToolRun login = run({u"ls"_s}, password);
        EXPECT_EQ(login.exitCode, 1) << password.toStdString();
        EXPECT_TRUE(login.out.isEmpty());
        EXPECT_TRUE(login.err.startsWith("Authentication failed: ")) << login.err.toStdString();
    }
    // Only the first line is the password: what follows is not part of it.
    EXPECT_EQ(run({u"ls"_s}, "secret\r\nmore\n").exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, OrvantaFtp,
    ::testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
    [](const auto &info) {
        return info.param == FtpServerProcess::Kind::pyftpdlib ? std::string("pyftpdlib")
                                                               : std::string("vsftpd");
    });

// --- TLS ---------------------------------------------------------------------------------------

struct TlsServer
{
    // Starts vsftpd on the loopback with the given certificate and key. implicit sets the mode for
    // the whole server, so the option passed to run() has to match it: --implicit-tls or --tls.
    explicit TlsServer(const TestCertificates::Identity &identity, bool implicit = false)
        : server(FtpServerProcess::Kind::vsftpd, u"127.0.0.1"_s,
            FtpServerProcess::Tls {identity.certificateFile, identity.keyFile, false, implicit})
    { }

    // Adds no TLS option of its own, so a test can also try the server without TLS by passing
    // none.
    ToolRun run(const QStringList &options, const QStringList &command)
    {
        return runTool(QStringList {u"--port"_s, QString::number(server.port()), u"--user"_s,
                           server.user(), u"--password-stdin"_s}
                + options + QStringList {server.host()} + command,
            "secret\n");
    }

    FtpServerProcess server;
};

TEST(OrvantaFtpTls, AnUntrustedCertificateIsRefusedWithItsFingerprintWhichPinning)
{
    const TestCertificates::Identity identity = TestCertificates::instance().selfSigned();
    TlsServer tls(identity);
    ASSERT_TRUE(tls.server.isRunning()) << tls.server.startError().toStdString();
    ASSERT_TRUE(writeFile(tls.server.rootPath() + u"/hello.txt"_s, "hello"));

    const ToolRun refused = tls.run({u"--tls"_s}, {u"ls"_s});
    // Computed from the certificate and not taken from the tool's output, so the comparison below
    // shows that the printed fingerprint is the right one.
    const QString fingerprint = TestCertificates::fingerprint(identity).text();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, QByteArray());
    EXPECT_EQ(refused.err,
        "TLS failed: the certificate is self-signed. SHA-256 " + fingerprint.toLatin1() + "\n");

    // The printed fingerprint is what --pin takes, in any case and without colons too.
    for (const QString &pin : {fingerprint, fingerprint.toLower().remove(u':')}) {
        const ToolRun pinned = tls.run({u"--tls"_s, u"--pin"_s, pin}, {u"ls"_s});
        EXPECT_EQ(pinned.exitCode, 0) << pinned.err.toStdString();
        EXPECT_TRUE(pinned.out.endsWith(" hello.txt\n")) << pinned.out.toStdString();
    }

    // Without --tls the same server refuses the login with 530, which shows that the sessions
    // above were accepted because they used TLS.
    const ToolRun plain = tls.run({}, {u"ls"_s});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_TRUE(plain.err.startsWith("Authentication failed: 530")) << plain.err.toStdString();
}

TEST(OrvantaFtpTls, TransfersWithTheAuthorityOfACaFileExplicitAndImplicit)
{
    const TestCertificates &made = TestCertificates::instance();
    QTemporaryDir local;
    const QByteArray payload = randomBytes(2 * 1024 * 1024 + 5);
    ASSERT_TRUE(writeFile(local.filePath(u"source.bin"_s), payload));
    for (const bool implicit : {false, true}) {
        SCOPED_TRACE(implicit ? "implicit" : "explicit");
        // Each mode needs a server of its own. It is destroyed at the end of the round, before the
        // next one starts.
        TlsServer tls(made.trusted(), implicit);
        ASSERT_TRUE(tls.server.isRunning()) << tls.server.startError().toStdString();
        const QStringList options {
            implicit ? u"--implicit-tls"_s : u"--tls"_s, u"--ca-file"_s, made.authorityFile()};

        const ToolRun put
            = tls.run(options, {u"put"_s, local.filePath(u"source.bin"_s), u"up.bin"_s});
        EXPECT_EQ(put.exitCode, 0) << put.err.toStdString();
        EXPECT_TRUE(readFile(tls.server.rootPath() + u"/up.bin"_s) == payload);
        const QString copy = local.filePath(implicit ? u"implicit.bin"_s : u"explicit.bin"_s);
        const ToolRun get = tls.run(options, {u"get"_s, u"up.bin"_s, copy});
        EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
        EXPECT_TRUE(readFile(copy) == payload);

        // options[0] is the mode without the CA file. The same server that was just accepted must
        // now be refused, so the trust comes from the file and from nothing else.
        const ToolRun unknown = tls.run({options[0]}, {u"ls"_s});
        EXPECT_EQ(unknown.exitCode, 1);
        EXPECT_TRUE(unknown.err.startsWith(
            "TLS failed: the certificate was issued by an unknown authority. SHA-256 "))
            << unknown.err.toStdString();
    }
    // Whole folders too: every connection of the batch and the queue verifies the server.
    TlsServer tls(made.trusted());
    ASSERT_TRUE(tls.server.isRunning()) << tls.server.startError().toStdString();
    const QStringList options {u"--tls"_s, u"--ca-file"_s, made.authorityFile()};
    // One large file and one in a subfolder, so that the batch has to make a folder and transfer
    // more than one file.
    ASSERT_TRUE(writeFile(local.filePath(u"tree/a.bin"_s), payload));
    ASSERT_TRUE(writeFile(local.filePath(u"tree/sub/b.txt"_s), "bee"));
    const ToolRun putTree
        = tls.run(options, {u"put"_s, u"-r"_s, local.filePath(u"tree"_s), u"/up"_s});
    EXPECT_EQ(putTree.exitCode, 0) << putTree.err.toStdString();
    // The contents of /up land directly in back: back/a.bin, not back/up/a.bin. The upload treats
    // tree and /up in the same way.
    const ToolRun getTree
        = tls.run(options, {u"get"_s, u"-r"_s, u"/up"_s, local.filePath(u"back"_s)});
    EXPECT_EQ(getTree.exitCode, 0) << getTree.err.toStdString();
    EXPECT_TRUE(readFile(local.filePath(u"back/a.bin"_s)) == payload);
    EXPECT_EQ(readFile(local.filePath(u"back/sub/b.txt"_s)), "bee");

    const QString absent = local.filePath(u"no-such.pem"_s);
    // Port 1 is the one where nothing listens. The error is about the file and not about the
    // connection, so the certificates have to be read before connecting.
    const ToolRun missing = runTool(
        {u"--tls"_s, u"--ca-file"_s, absent, u"--port"_s, u"1"_s, u"127.0.0.1"_s, u"ls"_s});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "TLS failed: cannot read the certificates in " + absent.toUtf8() + "\n");
}

} // namespace
