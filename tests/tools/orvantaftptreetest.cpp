/*
 * Runs the Orvanta FTP tool on folder trees and judges it by exit code, printed report and the
 * files left at either end. The fixture tests repeat against two real servers, pyftpdlib and
 * vsftpd, and reach the server's root folder directly on disk to lay out sources and inspect
 * uploads. The other tests use a scripted peer, which can send odd names, an endless tree or a
 * transfer that stalls midway. There a ScriptedTree, and a Gate where a stall matters, is set up
 * before the peer that refers to it. treeAt turns a folder into a map, so one equality check
 * covers missing, extra and changed entries alike.
 */
#include <csignal>

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "support/ftpserverprocess.h"
#include "support/gate.h"
#include "support/scriptedftppeer.h"
#include "support/scriptedtreeserver.h"
#include "support/testfiles.h"
#include "toolrun.h"

using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

/// Everything below @p root by relative path: a file's bytes, "(folder)", or "-> target"
/// for a link (never followed).
QMap<QString, QByteArray> treeAt(const QString &root)
{
    // Relative paths make maps from different roots comparable. A root that does not exist gives
    // an empty map, the same as an empty folder.
    QMap<QString, QByteArray> tree;
    const QDir dir(root);
    // Hidden brings in dot files, and System brings in pipes and links whose target is gone;
    // without them such leftovers would escape the comparison.
    for (const QFileInfo &entry :
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // Links must be tested first, because isDir() looks through a link to its target. A link
        // to a parent folder, such as sub/deeper/up -> sub, would otherwise recurse without end.
        if (entry.isSymLink()) {
            tree.insert(entry.fileName(), "-> " + QFile::encodeName(entry.symLinkTarget()));
        } else if (entry.isDir()) {
            // The folder gets an entry of its own, marked by the trailing slash, so that an empty
            // folder still shows in the map.
            tree.insert(entry.fileName() + u'/', "(folder)");
            const QMap<QString, QByteArray> inner = treeAt(entry.filePath());
            // Inner keys are relative to the subfolder and get its name in front: "deeper/c.bin"
            // found inside "sub" becomes "sub/deeper/c.bin".
            for (auto it = inner.cbegin(); it != inner.cend(); ++it)
                tree.insert(entry.fileName() + u'/' + it.key(), it.value());
        } else {
            tree.insert(entry.fileName(), readFile(entry.filePath()));
        }
    }
    return tree;
}

// Fixture run once for each server kind. GoogleTest builds a new object for every test, so each
// one starts with its own server process and nothing carries over between tests.
class OrvantaFtpTree : public ::testing::TestWithParam<FtpServerProcess::Kind>
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so the bodies can rely on
        // a running server and a set m_root.
        m_server = std::make_unique<FtpServerProcess>(GetParam());
        ASSERT_TRUE(m_server->isRunning()) << m_server->startError().toStdString();
        m_root = m_server->rootPath();
    }

    // Puts @p options before the host and @p command after it, and hands the password over on
    // standard input to match --password-stdin.
    ToolRun run(const QStringList &options, const QStringList &command)
    {
        return runTool(QStringList {u"--port"_s, QString::number(m_server->port()), u"--user"_s,
                           m_server->user(), u"--password-stdin"_s}
                + options + QStringList {m_server->host()} + command,
            "secret\n");
    }

    std::unique_ptr<FtpServerProcess> m_server;
    QString m_root;
};

// Both ways, several files at once: every file and folder arrives byte for byte, empty and
// hidden ones too; links on either side are skipped, never followed, and said so.
TEST_P(OrvantaFtpTree, CopiesTreesBothWaysWithoutFollowingLinks)
{
    const QString site = m_root + u"/site"_s;
    ASSERT_TRUE(writeFile(site + u"/a.bin"_s, patterned(300000, 1)));
    ASSERT_TRUE(writeFile(site + u"/.hidden"_s, "h"));
    ASSERT_TRUE(writeFile(site + u"/sub/b.txt"_s, "bee"));
    ASSERT_TRUE(writeFile(site + u"/sub/deeper/c.bin"_s, patterned(70001, 2)));
    ASSERT_TRUE(QDir().mkpath(site + u"/empty"_s));
    ASSERT_TRUE(QFile::link(u"a.bin"_s, site + u"/link"_s));
    ASSERT_TRUE(QFile::link(u"sub"_s, site + u"/sub/deeper/up"_s));
    // The expectation is read from the source tree itself and only the two links are taken out.
    // The folders holding them, and the empty folder, stay in it.
    QMap<QString, QByteArray> expected = treeAt(site);
    expected.remove(u"link"_s);
    expected.remove(u"sub/deeper/up"_s);
    // The bytes add up to 370005, from a.bin, .hidden, b.txt and c.bin in that order. The two
    // skipped entries are the links.
    const QByteArray counts = "4 files, " + QByteArray::number(300000 + 1 + 3 + 70001)
        + " bytes; 2 skipped; 0 failed; 0 refused\n";

    QTemporaryDir local;
    // Neither "made" nor "copy" exists yet, so the download has to create both levels.
    const QString copy = local.filePath(u"made/copy"_s);
    const ToolRun get = run({u"--parallel"_s, u"3"_s}, {u"get"_s, u"-r"_s, u"/site"_s, copy});
    EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
    // The report goes to standard error; standard output must stay empty even when entries were
    // skipped.
    EXPECT_TRUE(get.out.isEmpty());
    EXPECT_EQ(treeAt(copy), expected);
    EXPECT_TRUE(get.err.startsWith("downloaded " + counts)) << get.err.toStdString();
    // LIST names a link with its target, MLSD (pyftpdlib) by its own name.
    const bool machine = GetParam() == FtpServerProcess::Kind::pyftpdlib;
    EXPECT_TRUE(get.err.contains(machine
            ? "skipped: link: Symbolic link; links are not followed\n"
            : "skipped: link -> a.bin: Symbolic link; links are not followed\n"))
        << get.err.toStdString();
    EXPECT_TRUE(get.err.contains(machine ? "skipped: sub/deeper/up: Symbolic link"
                                         : "skipped: sub/deeper/up -> sub: Symbolic link"))
        << get.err.toStdString();

    // Up again from the copy, with links of its own (a file's and a folder's) and a pipe.
    ASSERT_TRUE(QFile::link(u"a.bin"_s, copy + u"/mine"_s));
    // This link points to a folder that contains the copy itself, so an upload that followed it
    // would come back to the same files again and again.
    ASSERT_TRUE(QFile::link(local.path(), copy + u"/sub/out"_s));
    // A pipe is neither file nor folder nor link, which gives the third reason to skip an entry.
    ASSERT_EQ(::mkfifo(QFile::encodeName(copy + u"/pipe"_s).constData(), 0600), 0);
    const ToolRun put = run({}, {u"put"_s, u"-r"_s, copy, u"/uploaded"_s});
    EXPECT_EQ(put.exitCode, 0) << put.err.toStdString();
    // The same map as for the download serves here, since none of the three additions to the copy
    // may arrive. They are the 3 skipped entries checked next.
    EXPECT_EQ(treeAt(m_root + u"/uploaded"_s), expected);
    EXPECT_TRUE(put.err.startsWith(
        "uploaded 4 files, " + QByteArray::number(300000 + 1 + 3 + 70001) + " bytes; 3 skipped"))
        << put.err.toStdString();
    EXPECT_TRUE(put.err.contains("skipped: pipe: Not a file or folder\n")) << put.err.toStdString();
}

// What exists at the destination is kept unless --existing says otherwise; resume continues
// a shorter file and keeps a longer one. New files arrive whatever the answer.
TEST_P(OrvantaFtpTree, ExistingFilesAsTheOptionSays)
{
    // One answer to existing files: the --existing value, empty for leaving the option out, then
    // the contents expected in a.txt and long.txt afterwards, and the start of the summary.
    struct Case
    {
        QString existing;
        QByteArray a;
        QByteArray longer;
        QByteArray counts;
    };
    // The source holds 5, 1 and 5 bytes. Keeping both old files moves only sub/c.txt, 5 bytes;
    // replacing moves all 11. Resuming "OLD" with "new a" appends just " a", and the surviving
    // "OLD" proves the old start was not sent again. The summary still counts that file at its
    // full 5 bytes, so 5 + 5 = 10. long.txt, 10 bytes against 1, is kept.
    const Case cases[] = {
        {{}, "OLD", "longer old", "1 file, 5 bytes; 2 skipped"},
        {u"skip"_s, "OLD", "longer old", "1 file, 5 bytes; 2 skipped"},
        {u"replace"_s, "new a", "x", "3 files, 11 bytes; 0 skipped"},
        {u"resume"_s, "OLD a", "longer old", "2 files, 10 bytes; 1 skipped"},
    };
    for (const bool download : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE((download ? "get -r --existing " : "put -r --existing ")
                + c.existing.toStdString());
            QTemporaryDir local;
            // All eight rounds share one server, so each needs its own remote folder:
            // "/case-1skip" for a download, "/case-0skip" for an upload.
            const QString remoteName = u"/case-"_s + QString::number(download) + c.existing;
            // The remote folder has two names: remoteName as the tool sees it, and m_root +
            // remoteName on disk, where the test prepares and reads it.
            const QString source = download ? m_root + remoteName : local.filePath(u"src"_s);
            const QString destination = download ? local.filePath(u"dest"_s) : m_root + remoteName;
            ASSERT_TRUE(writeFile(source + u"/a.txt"_s, "new a"));
            ASSERT_TRUE(writeFile(source + u"/long.txt"_s, "x"));
            ASSERT_TRUE(writeFile(source + u"/sub/c.txt"_s, "new c"));
            ASSERT_TRUE(writeFile(destination + u"/a.txt"_s, "OLD"));
            ASSERT_TRUE(writeFile(destination + u"/long.txt"_s, "longer old"));

            const QStringList options
                = c.existing.isEmpty() ? QStringList() : QStringList {u"--existing"_s, c.existing};
            const ToolRun result = download
                ? run(options, {u"get"_s, u"-r"_s, remoteName, destination})
                : run(options, {u"put"_s, u"-r"_s, source, remoteName});
            EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
            EXPECT_TRUE(result.err.startsWith(
                (download ? "downloaded " : "uploaded ") + c.counts + "; 0 failed; 0 refused\n"))
                << result.err.toStdString();
            EXPECT_EQ(readFile(destination + u"/a.txt"_s), c.a);
            EXPECT_EQ(readFile(destination + u"/long.txt"_s), c.longer);
            EXPECT_EQ(readFile(destination + u"/sub/c.txt"_s), "new c");
        }
    }
}

// Every file of a tree keeps its time both ways where the server can keep it; where it
// cannot, the summary says so and the run still succeeds.
TEST_P(OrvantaFtpTree, KeepsTheTimesOfEveryFileBothWays)
{
    // Whole seconds in UTC, so the exact comparisons below suffer neither from rounding nor from
    // the local time zone.
    const QDateTime old(QDate(2020, 2, 3), QTime(4, 5, 6), Qt::UTC);
    const QStringList files {u"index.html"_s, u"css/site.css"_s};
    for (const QString &file : files)
        ASSERT_TRUE(writeFile(m_root + u"/site/"_s + file, "x", old));
    const auto timeOf = [](const QString &path) { return QFileInfo(path).lastModified().toUTC(); };

    QTemporaryDir local;
    const QString copy = local.filePath(u"copy"_s);
    const ToolRun get = run({}, {u"get"_s, u"-r"_s, u"/site"_s, copy});
    EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
    EXPECT_FALSE(get.err.contains("modification time")) << get.err.toStdString();
    for (const QString &file : files)
        EXPECT_EQ(timeOf(copy + u'/' + file), old) << file.toStdString();

    // The upload reads from the downloaded copy, so its files carry the old time only because the
    // download before it kept them.
    const ToolRun put = run({}, {u"put"_s, u"-r"_s, copy, u"/uploaded"_s});
    EXPECT_EQ(put.exitCode, 0) << put.err.toStdString();
    const bool serverSetsTimes = GetParam() == FtpServerProcess::Kind::pyftpdlib;
    for (const QString &file : files) {
        const QDateTime uploaded = timeOf(m_root + u"/uploaded/"_s + file);
        // Where the server cannot set times, the file bears the moment it arrived. Asking only for
        // more than a year after 2020 avoids depending on exact clocks.
        EXPECT_TRUE(serverSetsTimes ? uploaded == old : uploaded > old.addYears(1))
            << file.toStdString() << " " << uploaded.toString(Qt::ISODate).toStdString();
        const QByteArray said = "modification time not kept: /uploaded/" + file.toUtf8()
            + ": the server cannot set modification times\n";
        // Both directions are checked: the note must appear for each file when the time was lost,
        // and must be absent when it was kept.
        EXPECT_EQ(put.err.contains(said), !serverSetsTimes) << put.err.toStdString();
    }

    const ToolRun plain
        = run({u"--no-keep-times"_s}, {u"get"_s, u"-r"_s, u"/site"_s, local.filePath(u"plain"_s)});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_GT(timeOf(local.filePath(u"plain/index.html"_s)), old.addYears(1));
}

// Each TEST_P above runs twice, once per server.
INSTANTIATE_TEST_SUITE_P(Servers, OrvantaFtpTree,
    ::testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
    [](const auto &info) {
        // These names end the test names in place of the plain indexes 0 and 1. GoogleTest accepts
        // only letters, digits and underscores in them.
        return info.param == FtpServerProcess::Kind::pyftpdlib ? std::string("pyftpdlib")
                                                               : std::string("vsftpd");
    });

// Arguments for a run against the scripted peer. Unlike the fixture's run(), it passes no user and
// no password option.
QStringList scriptedCall(const ScriptedFtpPeer &peer, const QStringList &command)
{
    // One connection at a time is all the scripted server serves.
    return QStringList {
               u"--port"_s, QString::number(peer.port()), u"--parallel"_s, u"1"_s, peer.host()}
    + command;
}

// A name that is not one path segment is refused and nothing is written for it, nor
// outside the chosen folder; names and the server's words reach the terminal escaped.
TEST(OrvantaFtpTreeNames, HostileNamesAreRefusedAndEverythingPrintedIsEscaped)
{
    ScriptedTree tree;
    // "a/b" and ".." are not usable as single names. The name with the escape sequence is legal on
    // disk and is to be saved as it is; the one with the bell character is legal too, but its RETR
    // is refused below.
    tree.listings.insert("/site",
        unixLine('-', "ok.txt", 2) + unixLine('-', "a/b", 1) + unixLine('d', "..", 0)
            + unixLine('-', "esc\x1b[31mname", 3) + unixLine('-', "bell\x07.bin", 4)
            + unixLine('d', "sub", 0));
    // Taken literally from into/sub, "../../escaped.txt" would land beside "into", in the
    // temporary folder itself.
    tree.listings.insert("/site/sub",
        unixLine('-', "../../escaped.txt", 1) + unixLine('-', "in.txt", 2)
            + unixLine('l', "trap -> /etc", 4));
    tree.files = {{"/site/ok.txt", "ok"}, {"/site/esc\x1b[31mname", "esc"},
        {"/site/bell\x07.bin", "four"}, {"/site/sub/in.txt", "in"}};
    tree.refuses = [](const QByteArray &command) { return command == "RETR /site/bell\x07.bin"; };
    // The handler holds the tree by reference, so the tree is declared first and is destroyed
    // after the peer.
    ScriptedFtpPeer peer(
        [&tree](ScriptedFtpConnection &connection) { serveScriptedTree(connection, tree); });
    QTemporaryDir local;
    const QString into = local.filePath(u"into"_s);
    const ToolRun run = runTool(scriptedCall(peer, {u"get"_s, u"-r"_s, u"/site"_s, into}));

    // Refused or failed entries make the run end with 1, whereas skipped links alone leave it at
    // 0, as the two-way copy test shows.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QMap<QString, QByteArray> expected = {{u"ok.txt"_s, "ok"}, {u"esc\x1b[31mname"_s, "esc"},
        {u"sub/"_s, "(folder)"}, {u"sub/in.txt"_s, "in"}};
    // Looks at the temporary folder rather than at "into", so that a file written one level too
    // high would show up. The raw escape byte stays in the file name; only printed text is
    // escaped.
    EXPECT_EQ(treeAt(local.path()),
        (QMap<QString, QByteArray> {{u"into/"_s, "(folder)"}, {u"into/ok.txt"_s, "ok"},
            {u"into/esc\x1b[31mname"_s, "esc"}, {u"into/sub/"_s, "(folder)"},
            {u"into/sub/in.txt"_s, "in"}}));
    EXPECT_FALSE(run.err.contains('\x1b')) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains('\x07')) << run.err.toStdString();
    // The 7 bytes are ok.txt 2, the escape name 3 and in.txt 2. The skipped entry is the link
    // "trap", the failed one the bell file.
    EXPECT_TRUE(run.err.startsWith("downloaded 3 files, 7 bytes; 1 skipped; 1 failed; "))
        << run.err.toStdString();
    // The lines are looked up one by one, so their order in the report does not matter. The bell
    // byte must appear as the four visible characters \x07.
    for (const QByteArray &line :
        {QByteArray("refused: a/b: The server listed a name with \xe2\x80\x9c/\xe2\x80\x9d in it; "
                    "it was not used.\n"),
            QByteArray("refused: sub/../../escaped.txt: The server listed a name with "),
            QByteArray("skipped: sub/trap -> /etc: Symbolic link; links are not followed\n"),
            QByteArray("failed: /site/bell\\x07.bin: Server error: 550 Refused\n")})
        EXPECT_TRUE(run.err.contains(line)) << line.toStdString() << "\nin\n"
                                            << run.err.toStdString();
}

// A tree without an end is walked no deeper than the batch's limit: the run stops there,
// says why, and fails.
TEST(OrvantaFtpTreeNames, AnEndlessTreeStopsAtTheDepthLimit)
{
    ScriptedTree tree;
    // Every folder whose path starts with /deep holds one more folder "d", so /deep leads to
    // /deep/d, /deep/d/d and on without end. Other paths get no listing from here.
    tree.moreListings = [](const QByteArray &folder) -> std::optional<QByteArray> {
        if (!folder.startsWith("/deep"))
            return std::nullopt;
        return unixLine('d', "d", 0);
    };
    ScriptedFtpPeer peer(
        [&tree](ScriptedFtpConnection &connection) { serveScriptedTree(connection, tree); });
    QTemporaryDir local;
    const ToolRun run
        = runTool(scriptedCall(peer, {u"get"_s, u"-r"_s, u"/deep"_s, local.filePath(u"in"_s)}));
    EXPECT_EQ(run.exitCode, 1);
    // All counts are zero, so the exit code of 1 comes from the stop alone and not from a failed
    // or refused entry.
    EXPECT_TRUE(run.err.startsWith("downloaded 0 files, 0 bytes; 0 skipped; 0 failed; 0 refused\n"
                                   "stopped: "))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("nested more than 64 levels deep\n")) << run.err.toStdString();
}

/// Waits, 10 seconds at most, until @p holds is true, letting the other process work.
template<typename Condition> bool eventually(Condition holds)
{
    // The condition is tried before the clock is read, so it runs at least once and one that
    // already holds returns without sleeping.
    QElapsedTimer clock;
    clock.start();
    while (!holds()) {
        if (clock.elapsed() > 10000)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Ctrl+C stops the running file: what it had written goes, the files done stay whole, the
// summary says what happened, and the tool ends as interrupted.
TEST(OrvantaFtpTreeInterrupted, ADownloadStoppedByCtrlCLeavesNoPartlyWrittenFile)
{
    const QByteArray big = patterned(4 << 20, 3);
    ScriptedTree tree;
    // The expected results need done.txt complete before big.bin stalls; it is listed first, and
    // the call allows one transfer at a time.
    tree.listings.insert(
        "/site", unixLine('-', "done.txt", 4) + unixLine('-', "big.bin", big.size()));
    tree.files = {{"/site/done.txt", "done"}, {"/site/big.bin", big}};
    // The server stops after 1 MiB of 4 MiB, so the file cannot be complete when the signal comes.
    tree.stallAfter.insert("/site/big.bin", 1 << 20);
    Gate stalled;
    tree.onStalled = [&stalled] { stalled.open(); };
    ScriptedFtpPeer peer(
        [&tree](ScriptedFtpConnection &connection) { serveScriptedTree(connection, tree); });
    QTemporaryDir local;
    const QString into = local.filePath(u"into"_s);
    QProcess tool;
    // Started through QProcess directly, because the test needs the process id while the tool is
    // still running.
    tool.start(qEnvironmentVariable("ORVANTA_FTP_TOOL"),
        scriptedCall(peer, {u"get"_s, u"-r"_s, u"/site"_s, into}));
    ASSERT_TRUE(tool.waitForStarted());
    stalled.wait();
    ASSERT_TRUE(stalled.isOpen());
    // The part the running download writes, with the first mebibyte in it.
    ASSERT_TRUE(eventually([&] {
        // The stall only says what the server has sent, not what the tool has saved. Without this
        // wait the signal could come before a part file exists, and its absence afterwards would
        // prove nothing. The name starts with a dot, hence the Hidden filter.
        const QFileInfoList parts
            = QDir(into).entryInfoList({u".big.bin.*.part"_s}, QDir::Files | QDir::Hidden);
        return parts.size() == 1 && parts.first().size() == 1 << 20;
    }));
    ASSERT_EQ(::kill(pid_t(tool.processId()), SIGINT), 0);
    ASSERT_TRUE(tool.waitForFinished(20000));

    // On Unix, QProcess reports a process ended by a signal as CrashExit with the signal number as
    // exit code. The tool must therefore die of SIGINT itself, after cleaning up and printing its
    // summary, rather than return an ordinary code.
    EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(tool.exitCode(), SIGINT);
    EXPECT_EQ(treeAt(local.path()),
        (QMap<QString, QByteArray> {{u"into/"_s, "(folder)"}, {u"into/done.txt"_s, "done"}}));
    const QByteArray err = tool.readAllStandardError();
    // The full text is compared, so any additional line on standard error fails the test.
    EXPECT_EQ(err.toStdString(),
        "downloaded 1 file, 4 bytes; 0 skipped; 0 failed; 0 refused; 1 cancelled\n"
        "modification time not kept: /site/done.txt: the server does not give modification "
        "times\n"
        "interrupted: the files not done were not transferred\n");
}

// An upload stopped by Ctrl+C deletes what it had sent under the file's name; the files
// that were done stay.
TEST(OrvantaFtpTreeInterrupted, AnUploadStoppedByCtrlCDeletesItsPartOnTheServer)
{
    QTemporaryDir local;
    const QString from = local.filePath(u"from"_s);
    // The name sorts before big.bin, and the checks below count on this file being finished when
    // the big one stalls.
    ASSERT_TRUE(writeFile(from + u"/a-done.txt"_s, "done"));
    ASSERT_TRUE(writeFile(from + u"/big.bin"_s, patterned(8 << 20, 4)));
    ScriptedTree tree;
    tree.listings.insert("/to", {});
    tree.stallUploads.append("/to/big.bin");
    Gate stalled;
    tree.onStalled = [&stalled] { stalled.open(); };
    // DELE succeeds so that the clean-up can be completed; any other command that reaches this
    // handler is answered as not available.
    tree.otherCommand = [](const QByteArray &command) -> QByteArray {
        return command.startsWith("DELE ") ? "250 Deleted" : "502 Not here";
    };
    ScriptedFtpPeer peer(
        [&tree](ScriptedFtpConnection &connection) { serveScriptedTree(connection, tree); });
    QProcess tool;
    tool.start(qEnvironmentVariable("ORVANTA_FTP_TOOL"),
        scriptedCall(peer, {u"put"_s, u"-r"_s, from, u"/to"_s}));
    ASSERT_TRUE(tool.waitForStarted());
    stalled.wait();
    ASSERT_TRUE(stalled.isOpen());
    ASSERT_EQ(::kill(pid_t(tool.processId()), SIGINT), 0);
    ASSERT_TRUE(tool.waitForFinished(20000));

    EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(tool.exitCode(), SIGINT);
    EXPECT_EQ(tool.readAllStandardError().toStdString(),
        "uploaded 1 file, 4 bytes; 0 skipped; 0 failed; 0 refused; 1 cancelled\n"
        "modification time not kept: /to/a-done.txt: the server cannot set modification "
        "times\n"
        "interrupted: the files not done were not transferred\n");
    // The commands of all connections are joined in connection order, so a DELE sent over a later
    // connection than the STOR is found too.
    QList<QByteArray> sent;
    for (int connection = 0; connection < peer.connectionCount(); ++connection)
        sent += peer.commands(connection);
    // indexOf gives -1 when the upload never began, and the assertion stops the test there.
    // Searching only from this position makes sure the DELE came after the STOR.
    const qsizetype stored = sent.indexOf("STOR /to/big.bin");
    ASSERT_GE(stored, 0);
    EXPECT_TRUE(sent.mid(stored).contains("DELE /to/big.bin"));
    EXPECT_TRUE(sent.contains("STOR /to/a-done.txt"));
    // Clean-up must be limited to the unfinished file: the finished one was stored and may not be
    // deleted.
    EXPECT_FALSE(sent.contains("DELE /to/a-done.txt"));
}

} // namespace
