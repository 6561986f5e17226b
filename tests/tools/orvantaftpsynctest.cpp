// orvanta-ftp sync against the real servers and a hostile scripted one: the dry run prints
// the plan and changes nothing, the run moves only what differs and deletes only with
// --delete, and names that are not one path segment are refused.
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
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        const QString local = m_local.path();
        const QString remote = m_server.rootPath() + u"/www"_s;
        ASSERT_TRUE(writeFile(local + u"/index.html"_s, "<new>", old));
        ASSERT_TRUE(writeFile(local + u"/css/site.css"_s, "body{}", old));
        ASSERT_TRUE(writeFile(local + u"/same.txt"_s, "same", old));
        ASSERT_TRUE(writeFile(local + u"/theirs.txt"_s, "mine", old));
        ASSERT_TRUE(writeFile(remote + u"/index.html"_s, "<old version>", old));
        ASSERT_TRUE(writeFile(remote + u"/same.txt"_s, "same", old));
        ASSERT_TRUE(writeFile(remote + u"/theirs.txt"_s, "edited there", old.addSecs(7200)));
        ASSERT_TRUE(writeFile(remote + u"/stale.txt"_s, "stale", old));
    }

    ToolRun sync(const QStringList &options)
    {
        return runTool(QStringList {u"--port"_s, QString::number(m_server.port()), u"--user"_s,
                           m_server.user(), u"--password-stdin"_s}
                + options + QStringList {m_server.host(), u"sync"_s, m_local.path(), u"/www"_s},
            "secret\n");
    }

    FtpServerProcess m_server {GetParam()};
    QTemporaryDir m_local;
};

TEST_P(OrvantaFtpSync, TheDryRunChangesNothingAndTheRunMovesOnlyWhatDiffers)
{
    const Snapshot localBefore = snapshotOf(m_local.path());
    const Snapshot remoteBefore = snapshotOf(m_server.rootPath());

    const ToolRun dry = sync({u"--dry-run"_s, u"--delete"_s});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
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

    const ToolRun keeping = sync({u"--parallel"_s, u"2"_s});
    EXPECT_EQ(keeping.exitCode, 0) << keeping.err.toStdString();
    EXPECT_TRUE(keeping.err.startsWith(
        "uploaded 2 files, 11 bytes; 0 deleted; 1 unchanged; 1 left alone; 0 failed\n"))
        << keeping.err.toStdString();
    const Snapshot uploaded
        = {{u"www"_s, "<folder>"}, {u"www/css"_s, "<folder>"}, {u"www/css/site.css"_s, "body{}"},
            {u"www/index.html"_s, "<new>"}, {u"www/same.txt"_s, "same"},
            {u"www/theirs.txt"_s, "edited there"}, {u"www/stale.txt"_s, "stale"}};
    EXPECT_EQ(snapshotOf(m_server.rootPath()), uploaded);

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

INSTANTIATE_TEST_SUITE_P(Servers, OrvantaFtpSync,
    testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
    [](const auto &info) {
        return std::string(
            info.param == FtpServerProcess::Kind::pyftpdlib ? "pyftpdlib" : "vsftpd");
    });

// Names from the server that are not one path segment are never used, on a dry run or a
// run, and everything printed reaches the terminal escaped.
TEST(OrvantaFtpSyncNames, HostileNamesAreRefusedNotUsed)
{
    ScriptedTree tree;
    tree.listings.insert("/site",
        unixLine('-', "ok.txt", 2) + unixLine('-', "a/b", 1) + unixLine('d', "..", 0)
            + unixLine('-', "esc\x1b[31mname", 3) + unixLine('d', "sub", 0));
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
    EXPECT_EQ(dry.exitCode, 1) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.startsWith("+ esc\\x1b[31mname\n+ ok.txt\n+ sub/\n2 new, 0 changed"))
        << dry.out.toStdString();
    EXPECT_TRUE(snapshotOf(local.path()).isEmpty());

    const ToolRun run = call({});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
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
