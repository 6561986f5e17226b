// orvanta-ftp over SFTP against a real sshd: host keys, logins and the commands.
#include <cstdlib>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/sshserverprocess.h"
#include "support/testfiles.h"
#include "toolrun.h"

using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

// All tests of the suite share one sshd, started before the first and deleted after the last; the
// fixture object and its local folder are made anew for each test. SetUp empties the server's
// folder, so no test sees another's files.
class OrvantaFtpSftp : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new SshServerProcess; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->isRunning()) << s_server->startError().toStdString();
        ASSERT_TRUE(m_local.isValid());
        // No agent of the caller's may log in for the tool.
        ::unsetenv("SSH_AUTH_SOCK");
        // The server keeps running while its folder is removed, so the folder has to be made again
        // before the tool lists it.
        QDir(s_server->rootPath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(s_server->rootPath()));
    }

    // Puts the known-hosts file, the identity and the address before the command's words. An empty
    // knownHosts stands for the server's own file, with which the tool accepts the key; a test of
    // the trust rules passes its own. Further options belong in front of the returned list, as the
    // callers do it.
    QStringList call(const QStringList &words, const QString &knownHosts = {}) const
    {
        return QStringList {u"--known-hosts"_s,
                   knownHosts.isEmpty() ? s_server->knownHostsFile() : knownHosts, u"--identity"_s,
                   s_server->userKey().privateKeyFile,
                   u"sftp://root@127.0.0.1:%1"_s.arg(s_server->port())}
        + words;
    }
    // Gives an absolute path on this machine. It serves the tests' own file checks, and the sync
    // test also hands it to the tool as the remote folder.
    QString root(const QString &name) const { return s_server->rootPath() + u'/' + name; }

    static SshServerProcess *s_server;
    QTemporaryDir m_local;
};

SshServerProcess *OrvantaFtpSftp::s_server = nullptr;

TEST_F(OrvantaFtpSftp, AnUnknownKeyIsRefusedWithItsFingerprintWhichThenTrustsIt)
{
    // With an empty file the key is unknown, not changed, and the two cases get different
    // messages.
    const QString empty = m_local.filePath(u"empty_known_hosts"_s);
    ASSERT_TRUE(writeFile(empty, {}));
    // The listing must give back the 5 bytes of hello and this time to the second.
    ASSERT_TRUE(writeFile(
        root(u"notes.txt"_s), "hello", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)));
    const ToolRun refused = runTool(call({u"ls"_s}, empty));
    EXPECT_EQ(refused.exitCode, 1);
    const QByteArray shown = "ssh-ed25519 " + s_server->hostKey().fingerprint.toUtf8();
    EXPECT_EQ(refused.err, "Host key not trusted: " + shown + '\n');
    EXPECT_TRUE(refused.out.isEmpty());

    const ToolRun trusted = runTool(
        QStringList {u"--host-key"_s, s_server->hostKey().fingerprint} + call({u"ls"_s}, empty));
    EXPECT_EQ(trusted.exitCode, 0) << trusted.err.toStdString();
    EXPECT_EQ(trusted.out, "- 5 2024-05-06T07:08:09+00:00 notes.txt\n");
    // Trusted for that run only: nothing was written.
    EXPECT_EQ(readFile(empty), QByteArray());
}

TEST_F(OrvantaFtpSftp, AChangedKeyIsRefusedWithBothFingerprintsWhateverHostKeySays)
{
    const SshKeyPair other = SshKeyPair::make(m_local.path(), u"other"_s);
    const QString changed = m_local.filePath(u"changed_known_hosts"_s);
    // A port other than 22 is written as [host]:port in known_hosts. Sections 0 and 1 of the
    // public key line are the key type and the key itself; a comment behind them is cut off.
    ASSERT_TRUE(writeFile(changed,
        u"[127.0.0.1]:%1 %2\n"_s.arg(s_server->port())
            .arg(other.publicKeyLine.section(u' ', 0, 1))
            .toUtf8()));
    // The second round passes the fingerprint the server really has: --host-key can vouch for an
    // unknown key but does not override an entry that disagrees.
    for (const QStringList &extra :
        {QStringList {}, QStringList {u"--host-key"_s, s_server->hostKey().fingerprint}}) {
        const ToolRun run = runTool(extra + call({u"ls"_s}, changed));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
            u"Host key changed: the server offers ssh-ed25519 %1, but %2 holds ssh-ed25519 %3 "
            "for 127.0.0.1\n"_s.arg(s_server->hostKey().fingerprint, changed, other.fingerprint)
                .toUtf8());
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST_F(OrvantaFtpSftp, TheCommandsWorkAsOverFtpWithTheSameExitStatuses)
{
    // 3 MiB and 5 bytes, so a transfer in blocks of any power of two above one byte ends with a
    // short block.
    const QByteArray content = patterned(3 * 1024 * 1024 + 5, 'z');
    const QString source = m_local.filePath(u"source.bin"_s);
    ASSERT_TRUE(writeFile(source, content));
    // The steps build on each other: rmdir succeeds only once rm has emptied box, and the second
    // rmdir fails because the first removed it.
    const struct
    {
        QStringList words;
        int exitCode;
    } steps[] = {
        {{u"mkdir"_s, u"box"_s}, 0},
        {{u"put"_s, source, u"box/up.bin"_s}, 0},
        {{u"mv"_s, u"box/up.bin"_s, u"box/moved.bin"_s}, 0},
        {{u"get"_s, u"box/moved.bin"_s, m_local.filePath(u"back.bin"_s)}, 0},
        {{u"get"_s, u"box/absent"_s, m_local.filePath(u"absent"_s)}, 1},
        {{u"rm"_s, u"box/moved.bin"_s}, 0},
        {{u"rmdir"_s, u"box"_s}, 0},
        {{u"rmdir"_s, u"box"_s}, 1},
    };
    for (const auto &step : steps) {
        const ToolRun run = runTool(call(step.words));
        EXPECT_EQ(run.exitCode, step.exitCode)
            << step.words.join(u' ').toStdString() << ": " << run.err.toStdString();
    }
    EXPECT_EQ(readFile(m_local.filePath(u"back.bin"_s)), content);
    EXPECT_FALSE(QFileInfo::exists(root(u"box"_s)));
    EXPECT_FALSE(QFileInfo::exists(m_local.filePath(u"absent"_s)));
}

TEST_F(OrvantaFtpSftp, PasswordStdinOpensAnEncryptedKey)
{
    for (const auto &[passphrase, exitCode] :
        {std::pair {SshServerProcess::passphrase(), 0}, std::pair {u"wrong"_s, 1}}) {
        const ToolRun run
            = runTool({u"--known-hosts"_s, s_server->knownHostsFile(), u"--identity"_s,
                          s_server->encryptedUserKey().privateKeyFile, u"--password-stdin"_s,
                          u"--sftp"_s, u"--port"_s, QString::number(s_server->port()), u"--user"_s,
                          u"root"_s, u"127.0.0.1"_s, u"ls"_s},
                (passphrase + u'\n').toUtf8());
        EXPECT_EQ(run.exitCode, exitCode) << run.err.toStdString();
    }
}

// sync over SFTP: the plan with exact times, the run, and no comparing of contents on a
// server without the check-file extension (OpenSSH's).
TEST_F(OrvantaFtpSftp, SyncComparesExactTimesAndMovesOnlyWhatDiffers)
{
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    const QString site = m_local.filePath(u"site"_s);
    // Same bytes on both sides, 5 seconds apart: only the time can mark index.html as changed.
    ASSERT_TRUE(writeFile(site + u"/index.html"_s, "<new>", old.addSecs(5)));
    ASSERT_TRUE(writeFile(site + u"/css/site.css"_s, "body{}", old));
    ASSERT_TRUE(writeFile(site + u"/same.txt"_s, "same", old));
    ASSERT_TRUE(writeFile(root(u"www/index.html"_s), "<new>", old));
    ASSERT_TRUE(writeFile(root(u"www/same.txt"_s), "same", old));
    ASSERT_TRUE(writeFile(root(u"www/stale.txt"_s), "stale", old));
    const QString remote = root(u"www"_s);

    const ToolRun refused
        = runTool(QStringList {u"--compare"_s, u"content"_s} + call({u"sync"_s, site, remote}));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("Not offered by the server: comparing contents: "))
        << refused.err.toStdString();

    // Five seconds newer is newer when times are exact.
    const ToolRun dry
        = runTool(QStringList {u"--dry-run"_s, u"--delete"_s} + call({u"sync"_s, site, remote}));
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    // css/ has a line of its own in the plan, but the count of 1 new is css/site.css alone.
    EXPECT_EQ(dry.out,
        "+ css/\n"
        "+ css/site.css\n"
        "~ index.html\n"
        "- stale.txt\n"
        "1 new, 1 changed, 1 to delete, 1 unchanged, 0 left alone\n"
        "Compared by size and modification time; contents are not compared. The server gives "
        "exact modification times: compared to the second.\n");

    const ToolRun run = runTool(QStringList {u"--delete"_s} + call({u"sync"_s, site, remote}));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The 11 bytes are the 6 of body{} and the 5 of <new>; same.txt matches in size and time, so
    // it is not sent.
    EXPECT_TRUE(
        run.err.startsWith("uploaded 2 files, 11 bytes; 1 deleted; 1 unchanged; 0 left alone; "
                           "0 failed\n"))
        << run.err.toStdString();
    EXPECT_EQ(snapshotOf(remote),
        (Snapshot {{u"css"_s, "<folder>"}, {u"css/site.css"_s, "body{}"},
            {u"index.html"_s, "<new>"}, {u"same.txt"_s, "same"}}));
}

} // namespace
