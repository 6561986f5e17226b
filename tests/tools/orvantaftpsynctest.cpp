// orvanta-ftp sync against the real servers and a hostile scripted one: the dry run prints
// the plan and changes nothing, the run moves only what differs and deletes only with
// --delete, and names that are not one path segment are refused.
#include <QCryptographicHash>
#include <QMap>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "support/ftpserverprocess.h"
#include "support/scriptedftppeer.h"
#include "support/scriptedtreeserver.h"
#include "support/testfiles.h"
#include "toolrun.h"

using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

class OrvantaFtpSync : public testing::TestWithParam<FtpServerProcess::Kind>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        // Both sides are written with the same time, so same.txt matches. Three days back is
        // recent enough for vsftpd's LIST to give the time of day, which it leaves out for files
        // older than six months.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        const QString local = m_local.path();
        const QString remote = m_server.rootPath() + u"/www"_s;
        ASSERT_TRUE(writeFile(local + u"/index.html"_s, "<new>", old));
        ASSERT_TRUE(writeFile(local + u"/css/site.css"_s, "body{}", old));
        ASSERT_TRUE(writeFile(local + u"/same.txt"_s, "same", old));
        ASSERT_TRUE(writeFile(local + u"/theirs.txt"_s, "mine", old));
        ASSERT_TRUE(writeFile(remote + u"/index.html"_s, "<old version>", old));
        ASSERT_TRUE(writeFile(remote + u"/same.txt"_s, "same", old));
        // Two hours newer than the local copy is far more than the seconds lost when a listing
        // gives times to the minute only. The sizes differ too, 12 bytes against 4.
        ASSERT_TRUE(writeFile(remote + u"/theirs.txt"_s, "edited there", old.addSecs(7200)));
        ASSERT_TRUE(writeFile(remote + u"/stale.txt"_s, "stale", old));
    }

    ToolRun sync(const QStringList &options)
    {
        // The options go between the login and the host. Without --direction the local folder is
        // the source and /www the destination.
        return runTool(QStringList {u"--port"_s, QString::number(m_server.port()), u"--user"_s,
                           m_server.user(), u"--password-stdin"_s}
                + options + QStringList {m_server.host(), u"sync"_s, m_local.path(), u"/www"_s},
            "secret\n");
    }

    // GetParam() can be read in a member initialiser because googletest sets the parameter before
    // it constructs the fixture. SetUp then checks that the server really started.
    FtpServerProcess m_server {GetParam()};
    QTemporaryDir m_local;
};

TEST_P(OrvantaFtpSync, TheDryRunChangesNothingAndTheRunMovesOnlyWhatDiffers)
{
    const Snapshot localBefore = snapshotOf(m_local.path());
    const Snapshot remoteBefore = snapshotOf(m_server.rootPath());

    const ToolRun dry = sync({u"--dry-run"_s, u"--delete"_s});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    // Only the beginning is compared: what follows the counts is left open here. index.html counts
    // as changed by its size alone, 5 bytes against 13, since both sides have the same time.
    EXPECT_TRUE(
        dry.out.startsWith("+ css/\n"
                           "+ css/site.css\n"
                           "~ index.html\n"
                           "- stale.txt\n"
                           "! theirs.txt: the destination is newer and differs; left alone\n"
                           "1 new, 1 changed, 1 to delete, 1 unchanged, 1 left alone\n"))
        << dry.out.toStdString();
    EXPECT_EQ(snapshotOf(m_local.path()), localBefore);
    EXPECT_EQ(snapshotOf(m_server.rootPath()), remoteBefore);

    // Without --delete the plan's deletion is not carried out, so stale.txt stays on the server
    // and the summary says 0 deleted.
    const ToolRun keeping = sync({u"--parallel"_s, u"2"_s});
    EXPECT_EQ(keeping.exitCode, 0) << keeping.err.toStdString();
    EXPECT_TRUE(keeping.err.startsWith(
        "uploaded 2 files, 11 bytes; 0 deleted; 1 unchanged; 1 left alone; 0 failed\n"))
        << keeping.err.toStdString();
    // vsftpd cannot set a file's time: the summary says so for each file sent, as put -r does.
    const bool keepsTimes = GetParam() == FtpServerProcess::Kind::pyftpdlib;
    // Comparing contains() with !keepsTimes checks both ways: vsftpd must give the notice for each
    // of the two files, pyftpdlib must not give it at all.
    for (const char *path : {"/www/css/site.css", "/www/index.html"})
        EXPECT_EQ(keeping.err.contains(QByteArray("modification time not kept: ") + path
                      + ": the server cannot set modification times\n"),
            !keepsTimes)
            << keeping.err.toStdString();
    const Snapshot uploaded
        = {{u"www"_s, "<folder>"}, {u"www/css"_s, "<folder>"}, {u"www/css/site.css"_s, "body{}"},
            {u"www/index.html"_s, "<new>"}, {u"www/same.txt"_s, "same"},
            {u"www/theirs.txt"_s, "edited there"}, {u"www/stale.txt"_s, "stale"}};
    EXPECT_EQ(snapshotOf(m_server.rootPath()), uploaded);

    // Now css/site.css and index.html join same.txt, which makes 3 unchanged. On vsftpd the two
    // carry the time of their upload, later than the local one, and must still count as unchanged
    // because the sizes agree; theirs.txt differs in size and is left alone again.
    const ToolRun deleting = sync({u"--delete"_s});
    EXPECT_EQ(deleting.exitCode, 0) << deleting.err.toStdString();
    EXPECT_TRUE(deleting.err.startsWith(
        "uploaded 0 files, 0 bytes; 1 deleted; 3 unchanged; 1 left alone; 0 failed\n"))
        << deleting.err.toStdString();
    Snapshot afterDelete = uploaded;
    afterDelete.remove(u"www/stale.txt"_s);
    EXPECT_EQ(snapshotOf(m_server.rootPath()), afterDelete);
    EXPECT_EQ(snapshotOf(m_local.path()), localBefore);
}

// Neither server can hash a file: asked to compare contents, the run says so and moves
// nothing, in either direction, rather than downloading to compare.
TEST_P(OrvantaFtpSync, ComparingContentsWithoutAHashCommandStopsBeforeAnythingMoves)
{
    const Snapshot localBefore = snapshotOf(m_local.path());
    const Snapshot remoteBefore = snapshotOf(m_server.rootPath());
    // The direction must not matter: a download could compare by fetching the files, and the
    // refusal has to come before that as well.
    for (const QString &direction : {u"up"_s, u"down"_s}) {
        const ToolRun run = sync({u"--compare"_s, u"content"_s, u"--direction"_s, direction});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith("Not offered by the server: comparing contents: no "
                                       "command hashes a file (HASH or XSHA256 over FTP, "))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("It can compare by size and modification time."))
            << run.err.toStdString();
    }
    EXPECT_EQ(snapshotOf(m_local.path()), localBefore);
    EXPECT_EQ(snapshotOf(m_server.rootPath()), remoteBefore);
}

// The lambda gives each instance a readable suffix in place of an index. googletest accepts only
// letters, digits and underscores in such a name and needs it to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Servers, OrvantaFtpSync,
    testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
    [](const auto &info) {
        return std::string(
            info.param == FtpServerProcess::Kind::pyftpdlib ? "pyftpdlib" : "vsftpd");
    });

/// A scripted server that hashes its files with HASH; @p lie names this file in the reply
/// to another one's hash.
ScriptedTree hashingTree(const QByteArray &lie = {})
{
    ScriptedTree tree;
    // The sizes in the listing have to agree with the contents below. Three of the files are 4
    // bytes long, so size cannot tell their versions apart and only a hash can.
    tree.listings.insert("/site",
        unixLine('-', "same.txt", 4) + unixLine('-', "edit.txt", 4) + unixLine('-', "kept.txt", 4)
            + unixLine('-', "new.txt", 3));
    tree.files = {{"/site/same.txt", "same"}, {"/site/edit.txt", "AAAA"},
        {"/site/kept.txt", "CCCC"}, {"/site/new.txt", "new"}};
    // The asterisk marks SHA-1 as the algorithm in force, so a client that wants SHA-256 has to
    // choose it with OPTS HASH first.
    tree.features = " MDTM\r\n HASH SHA-1*;SHA-256;MD5\r\n";
    // Captures a copy of the files as they are now, so tree.files must be filled before this line.
    // The copy also keeps the handler valid after the tree is returned from the function.
    tree.otherCommand = [files = tree.files, lie](const QByteArray &command) -> QByteArray {
        if (command == "OPTS HASH SHA-256")
            return "200 SHA-256";
        if (command.startsWith("HASH ")) {
            const QByteArray path = command.mid(5);
            // With a lie set, each file but that one is answered under the wrong name. For the lie
            // /site/same.txt, HASH /site/edit.txt gives the true hash of AAAA but names
            // /site/same.txt.
            const QByteArray named = lie.isEmpty() || path == lie ? path : lie;
            // The reply reads algorithm, byte range, hash, name: for same.txt it is 213 SHA-256
            // 0-4, the hex digits and /site/same.txt. A path that is not in the map would give an
            // empty range and the hash of no bytes.
            return "213 SHA-256 0-" + QByteArray::number(files.value(path).size()) + ' '
                + QCryptographicHash::hash(files.value(path), QCryptographicHash::Sha256).toHex()
                + ' ' + named;
        }
        return "502 Not here";
    };
    return tree;
}

// Joins the commands of the peer's connections one connection after the other. Counts and presence
// can be read from the result, but not the order of commands sent on different connections. Runs
// against the same peer add up.
QList<QByteArray> everyCommand(const ScriptedFtpPeer &peer)
{
    QList<QByteArray> all;
    for (int connection = 0; connection < peer.connectionCount(); ++connection)
        all += peer.commands(connection);
    return all;
}

// By content, a file whose bytes are the same stays though its time says otherwise, one
// of the same size whose bytes differ goes, and a newer destination that differs is left.
TEST(OrvantaFtpSyncContents, FilesOfTheSameSizeAreComparedByTheServersHashes)
{
    // The peer's handler holds a reference to the tree, so the tree is declared first and
    // destroyed last.
    const ScriptedTree tree = hashingTree();
    ScriptedFtpPeer peer(
        [&tree](ScriptedFtpConnection &connection) { serveScriptedTree(connection, tree); });
    QTemporaryDir local;
    // The listing says January 2024: "same" and "edit" here are older, "kept" newer.
    const QDateTime older = QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
    ASSERT_TRUE(writeFile(local.path() + u"/same.txt"_s, "same", older));
    ASSERT_TRUE(writeFile(local.path() + u"/edit.txt"_s, "BBBB", older));
    ASSERT_TRUE(writeFile(local.path() + u"/kept.txt"_s, "DDDD", QDateTime::currentDateTimeUtc()));
    const auto call = [&](const QStringList &options) {
        // The direction is down, so the local folder is the destination: new means only on the
        // server, and newer means the local copy is.
        return runTool(QStringList {u"--port"_s, QString::number(peer.port()), u"--parallel"_s,
                           u"1"_s, u"--direction"_s, u"down"_s, u"--compare"_s, u"content"_s}
            + options + QStringList {peer.host(), u"sync"_s, local.path(), u"/site"_s});
    };

    const ToolRun dry = call({u"--dry-run"_s});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.out,
        "~ edit.txt\n"
        "! kept.txt: the destination is newer and differs; left alone\n"
        "+ new.txt\n"
        "1 new, 1 changed, 0 only on the destination (kept), 1 unchanged, 1 left alone\n"
        "Compared by size and content (HASH SHA-256 on the server, SHA-256 here); times tell "
        "only which side is newer. For older files the server gives only the day: a time on "
        "that day, allowing a day either way for the server's time zone, counts as the same; a "
        "different size still counts as changed.\n");

    const ToolRun run = call({});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(snapshotOf(local.path()),
        (Snapshot {{u"edit.txt"_s, "AAAA"}, {u"kept.txt"_s, "DDDD"}, {u"new.txt"_s, "new"},
            {u"same.txt"_s, "same"}}));
    const QList<QByteArray> commands = everyCommand(peer);
    // One hash request from the dry run and one from the real run: the second run does not reuse
    // the first one's answers. new.txt has no local counterpart, so there is nothing to compare
    // and no hash is asked for.
    EXPECT_EQ(commands.count("HASH /site/same.txt"), 2);
    EXPECT_FALSE(commands.contains("HASH /site/new.txt"));
    EXPECT_FALSE(commands.contains("RETR /site/same.txt"));
    EXPECT_FALSE(commands.contains("RETR /site/kept.txt"));
    EXPECT_TRUE(commands.contains("RETR /site/edit.txt"));
}

// A hash that names another file is not taken for this one's: the run stops before anything
// moves.
TEST(OrvantaFtpSyncContents, AHashOfAnotherFileStopsTheRunBeforeAnythingMoves)
{
    const ScriptedTree tree = hashingTree("/site/same.txt");
    ScriptedFtpPeer peer(
        [&tree](ScriptedFtpConnection &connection) { serveScriptedTree(connection, tree); });
    QTemporaryDir local;
    // Both local files equal the server's, so the wrong name in the reply is the only thing amiss.
    // kept.txt and new.txt are absent here and would be fetched by a run that went on.
    ASSERT_TRUE(writeFile(local.path() + u"/same.txt"_s, "same"));
    ASSERT_TRUE(writeFile(local.path() + u"/edit.txt"_s, "AAAA"));
    const ToolRun run = runTool({u"--port"_s, QString::number(peer.port()), u"--direction"_s,
        u"down"_s, u"--compare"_s, u"content"_s, peer.host(), u"sync"_s, local.path(), u"/site"_s});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(
        "Invalid server response: The reply is not the SHA-256 hash of /site/edit.txt"))
        << run.err.toStdString();
    EXPECT_EQ(
        snapshotOf(local.path()), (Snapshot {{u"edit.txt"_s, "AAAA"}, {u"same.txt"_s, "same"}}));
    for (const QByteArray &command : everyCommand(peer))
        EXPECT_FALSE(command.startsWith("RETR") || command.startsWith("STOR"))
            << command.toStdString();
}

// Names from the server that are not one path segment are never used, on a dry run or a
// run, and everything printed reaches the terminal escaped.
TEST(OrvantaFtpSyncNames, HostileNamesAreRefusedNotUsed)
{
    ScriptedTree tree;
    // a/b and .. are not single path segments. The name with the escape byte is one and stays
    // valid: it is to be downloaded under its real bytes and only printed escaped.
    tree.listings.insert("/site",
        unixLine('-', "ok.txt", 2) + unixLine('-', "a/b", 1) + unixLine('d', "..", 0)
            + unixLine('-', "esc\x1b[31mname", 3) + unixLine('d', "sub", 0));
    // Joined to the local folder, sub/../../escaped.txt would lie outside it, beside the folder
    // itself. The l line is a symbolic link, which the tool reports as skipped, not as refused.
    tree.listings.insert(
        "/site/sub", unixLine('-', "../../escaped.txt", 1) + unixLine('l', "trap -> /etc", 4));
    tree.files = {{"/site/ok.txt", "ok"}, {"/site/esc\x1b[31mname", "esc"}};
    ScriptedFtpPeer peer(
        [&tree](ScriptedFtpConnection &connection) { serveScriptedTree(connection, tree); });
    QTemporaryDir local;
    const auto call = [&](const QStringList &options) {
        return runTool(QStringList {u"--port"_s, QString::number(peer.port()), u"--parallel"_s,
                           u"1"_s, u"--direction"_s, u"down"_s}
            + options + QStringList {peer.host(), u"sync"_s, local.path(), u"/site"_s});
    };

    const ToolRun dry = call({u"--dry-run"_s});
    // A refused name makes the exit status 1 even on a dry run, while the rest of the plan is
    // still printed.
    EXPECT_EQ(dry.exitCode, 1) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.startsWith("+ esc\\x1b[31mname\n+ ok.txt\n+ sub/\n2 new, 0 changed"))
        << dry.out.toStdString();
    EXPECT_TRUE(snapshotOf(local.path()).isEmpty());

    const ToolRun run = call({});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // The good entries are transferred despite the refusals. On disk the name holds the raw escape
    // byte, and sub is created though nothing in it could be fetched.
    EXPECT_EQ(snapshotOf(local.path()),
        (Snapshot {{u"esc\x1b[31mname"_s, "esc"}, {u"ok.txt"_s, "ok"}, {u"sub"_s, "<folder>"}}));
    for (const ToolRun &each : {dry, run}) {
        EXPECT_FALSE(each.out.contains('\x1b') || each.err.contains('\x1b'));
        for (const QByteArray &line : {QByteArray("refused: a/b: The server listed a name with "),
                 QByteArray("refused: sub/../../escaped.txt: "),
                 QByteArray("skipped: sub/trap -> /etc: ")})
            EXPECT_TRUE(each.err.contains(line)) << line.toStdString() << "\nin\n"
                                                 << each.err.toStdString();
    }
}

} // namespace
