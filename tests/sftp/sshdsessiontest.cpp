// The SFTP session against a real OpenSSH sshd: logins, host keys, folder operations and
// transfers.
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "remote/exchangeline.h"
#include "remote/ftperror.h"
#include "remote/transfercancellation.h"
#include "sftp/private/sftpsession.h"
#include "sftptesting.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;
using Private::SftpSession;
using Private::SshSettings;

namespace {

// One sshd serves the whole suite, and SetUp empties its folder, so tests must not rely on files
// of an earlier one. The tests work on that folder from both sides: through the session, and
// directly on disk to prepare files or check results.
class SshdTest : public ::testing::Test
{
protected:
    // GoogleTest calls this once before the first test of the suite. Whether the server came up is
    // asserted in SetUp, where a failure keeps the test body from running.
    static void SetUpTestSuite() { s_server = new SshServerProcess; }
    static void TearDownTestSuite()
    {
        delete s_server;
        // The pointer is used again by the suite derived from this one, which starts a server of
        // its own through the same function.
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->isRunning()) << s_server->startError().toStdString();
        ::unsetenv("SSH_AUTH_SOCK");
        ASSERT_TRUE(m_home.isValid());
        // Each test starts with an empty folder on the server.
        QDir(root()).removeRecursively();
        // The call before removed the folder itself along with its contents, so it has to be made
        // again before sshd can start a session in it.
        ASSERT_TRUE(QDir().mkpath(root()));
    }

    /// Logs in with the suite's plain key file.
    SshSettings keySettings() const
    {
        SshSettings settings = settingsFor(*s_server, m_home.path());
        settings.identityFile = s_server->userKey().privateKeyFile;
        return settings;
    }
    // The path on disk of something in the server's folder: without a name the folder itself, with
    // "docs" the folder's path followed by "/docs".
    QString root(const QString &name = {}) const
    {
        return name.isEmpty() ? s_server->rootPath() : s_server->rootPath() + u'/' + name;
    }
    // This folder is also the ssh folder of the settings, so a file named "config" here acts as
    // the user's ssh configuration.
    QString local(const QString &name) const { return m_home.filePath(name); }

    static SshServerProcess *s_server;
    QTemporaryDir m_home;
};

SshServerProcess *SshdTest::s_server = nullptr;

// Catches an FTPError and nothing else. Where the step is a login, the constructor throws and no
// session is left behind to close.
FTPError failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const FTPError &error) {
        return error;
    }
    ADD_FAILURE() << "the step did not fail";
    return FTPError::notConnected();
}

// The way decides where the key comes from; the checks after the switch are the same for all. The
// session must reach the same folder and host key by whichever way it got in.
TEST_F(SshdTest, LogsInWithTheAgentAKeyFileOrAnEncryptedKeyAndItsPassphrase)
{
    enum class Way { agent, keyFile, encryptedKey, wrongPassphraseFirst, declined, noKey };
    const struct
    {
        const char *name;
        Way way;
        std::optional<FTPError::Case> failure;
        // One entry for each passphrase question expected, holding its previousAnswerRefused. With
        // a wrong passphrase first this is {false, true}: the second question has to say that the
        // first answer did not work.
        QList<bool> passphraseQuestionsRefusedBefore;
    } cases[] = {
        {"agent", Way::agent, {}, {}},
        {"key file", Way::keyFile, {}, {}},
        {"encrypted key", Way::encryptedKey, {}, {false}},
        {"wrong passphrase, then the right one", Way::wrongPassphraseFirst, {}, {false, true}},
        {"passphrase declined", Way::declined, FTPError::Case::cancelled, {false}},
        {"no key", Way::noKey, FTPError::Case::authenticationFailed, {}},
    };
    // Declared outside the loop, so the agent runs until the test ends. The later cases do not
    // reach it, because the loop unsets SSH_AUTH_SOCK before each of them.
    std::unique_ptr<SshAgentProcess> agent;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::unsetenv("SSH_AUTH_SOCK");
        SshSettings settings = settingsFor(*s_server, m_home.path());
        RecordingPrompt prompt;
        switch (c.way) {
        case Way::agent:
            agent = std::make_unique<SshAgentProcess>(s_server->userKey().privateKeyFile);
            // The agent must be up before its socket is put into the environment, as the login
            // finds it through that variable alone.
            ASSERT_TRUE(agent->isRunning()) << agent->startError().toStdString();
            ::setenv("SSH_AUTH_SOCK", QFile::encodeName(agent->socketPath()).constData(), 1);
            break;
        case Way::keyFile:
            settings.identityFile = s_server->userKey().privateKeyFile;
            break;
        case Way::encryptedKey:
            settings.identityFile = s_server->encryptedUserKey().privateKeyFile;
            prompt.answers = {{SshServerProcess::passphrase()}};
            break;
        case Way::wrongPassphraseFirst:
            settings.identityFile = s_server->encryptedUserKey().privateKeyFile;
            // Taken from the front, one for each question. The second is used only if the session
            // asks again after the wrong one.
            prompt.answers = {{QStringLiteral("wrong")}, {SshServerProcess::passphrase()}};
            break;
        // No answers are set, so the prompt declines the first question. The login then ends as
        // cancelled, not as refused by the server.
        case Way::declined:
            settings.identityFile = s_server->encryptedUserKey().privateKeyFile;
            break;
        // With an empty ssh folder, no agent and no key file there is nothing to offer. The
        // failure has to come without a question.
        case Way::noKey:
            break;
        }
        settings.prompt = prompt.callback();
        if (!c.failure) {
            SftpSession session(settings);
            // canonicalPath resolves symbolic links. Where the temporary folder lies behind one,
            // its plain path would differ from the one the server reports.
            EXPECT_EQ(session.currentPath(), QDir(root()).canonicalPath());
            EXPECT_EQ(session.homePath(), QDir(root()).canonicalPath());
            EXPECT_EQ(session.hostKey().fingerprint, s_server->hostKey().fingerprint);
        } else {
            const FTPError error = failureOf([&] { SftpSession session(settings); });
            EXPECT_EQ(error.errorCase(), *c.failure) << error.errorDescription().toStdString();
        }
        QList<bool> refusedBefore;
        // The loop does not run for the agent, the plain key and the missing key; for those the
        // comparison after it, with an empty list, proves that nothing was asked.
        for (const Private::CredentialRequest &request : prompt.asked) {
            EXPECT_EQ(request.kind, Private::CredentialRequest::Kind::passphrase);
            EXPECT_EQ(request.keyFile, settings.identityFile);
            EXPECT_EQ(request.username, localUserName());
            refusedBefore << request.previousAnswerRefused;
        }
        EXPECT_EQ(refusedBefore, c.passphraseQuestionsRefusedBefore);
    }
}

// Each case writes a known_hosts file, optionally hashes it and logs in. The host key must be
// settled before any part of the login, and the error must carry enough for the user to judge: the
// key presented and, for a changed one, the key and the file that disagree.
TEST_F(SshdTest, TrustsOnlyAKeyAFileHoldsAndRefusesAChangedOneBeforeLoggingIn)
{
    const QString name = QStringLiteral("[127.0.0.1]:%1").arg(s_server->port());
    // The first two fields of the line, the key's type and its data; a comment after them is left
    // off.
    const QString presented = s_server->hostKey().publicKeyLine.section(u' ', 0, 1);
    const SshKeyPair other = SshKeyPair::make(m_home.path(), QStringLiteral("other"));
    const QString otherKey = other.publicKeyLine.section(u' ', 0, 1);
    enum class Outcome { known, unknown, changed };
    const struct
    {
        const char *name;
        QString fileText;
        // Hashed entries hold no readable host name, so the lookup has to hash the name it wants
        // and cannot compare text. Both the known and the changed outcome are checked this way.
        bool hashed;
        Outcome outcome;
    } cases[] = {
        {"plain entry", name + u' ' + presented, false, Outcome::known},
        {"hashed entry", name + u' ' + presented, true, Outcome::known},
        {"pattern list", QStringLiteral("example.org,") + name + u' ' + presented, false,
            Outcome::known},
        {"port 22 entry only", QStringLiteral("127.0.0.1 ") + presented, false, Outcome::unknown},
        {"empty file", QString(), false, Outcome::unknown},
        {"another key", name + u' ' + otherKey, false, Outcome::changed},
        {"another key, hashed", name + u' ' + otherKey, true, Outcome::changed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = local(QStringLiteral("known_hosts"));
        QFile::remove(file);
        ASSERT_TRUE(writeFile(file, (c.fileText + u'\n').toUtf8()));
        if (c.hashed) {
            // ssh-keygen -H rewrites the file in place, so it has to be written before and must
            // not be written again after.
            ASSERT_TRUE(runSshKeygen({QStringLiteral("-H"), QStringLiteral("-f"), file}));
        }
        SshSettings settings = keySettings();
        // The first file does not exist. It has to be passed over without an error and must not
        // keep the second one from being read.
        settings.knownHostsFiles = {local(QStringLiteral("missing")), file};
        // The encrypted key makes the login visible: using it takes a passphrase, so one question
        // means that the login began and none means that it stopped at the host key.
        settings.identityFile = s_server->encryptedUserKey().privateKeyFile;
        RecordingPrompt prompt;
        prompt.answers = {{SshServerProcess::passphrase()}};
        settings.prompt = prompt.callback();
        if (c.outcome == Outcome::known) {
            SftpSession session(settings);
            // The login got as far as the key and asked once, which also shows that the empty list
            // expected in the other outcomes is no accident of the set-up.
            EXPECT_EQ(prompt.asked.size(), 1);
            continue;
        }
        const FTPError error = failureOf([&] { SftpSession session(settings); });
        const QString text = error.errorDescription();
        EXPECT_TRUE(text.contains(s_server->hostKey().fingerprint)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("ssh-ed25519"))) << text.toStdString();
        // The error holds the key as data beside the text, so a caller can offer to trust it
        // without parsing the message.
        EXPECT_EQ(error.hostKey()->fingerprint, s_server->hostKey().fingerprint);
        if (c.outcome == Outcome::changed) {
            EXPECT_EQ(error.errorCase(), FTPError::Case::changedHostKey);
            EXPECT_EQ(error.knownHostKey()->fingerprint, other.fingerprint);
            // The file named must be the one with the conflicting entry, not the missing one ahead
            // of it in the list.
            EXPECT_EQ(error.knownHostKey()->knownHostsFile, file);
            EXPECT_TRUE(text.contains(QStringLiteral("Host key changed"))) << text.toStdString();
            EXPECT_TRUE(text.contains(other.fingerprint)) << text.toStdString();
            EXPECT_TRUE(text.contains(file)) << text.toStdString();
        } else {
            EXPECT_EQ(error.errorCase(), FTPError::Case::unknownHostKey);
            EXPECT_TRUE(text.contains(QStringLiteral("Host key not trusted")))
                << text.toStdString();
        }
        // Nothing of the login was tried: the key's passphrase was never asked for.
        EXPECT_TRUE(prompt.asked.isEmpty());
    }
}

// Four logins on the same settings: with a trusted fingerprint that does not match, with the right
// one, with none, and with the right one against a file that holds another key. Each builds on the
// state the one before left on disk.
TEST_F(SshdTest, AnUnknownKeyTheUserTrustedIsKeptInOrvantasOwnFileAndAChangedOneNeverIs)
{
    SshSettings settings = keySettings();
    const QString own = local(QStringLiteral("data/Orvanta/known_hosts"));
    // Neither file exists yet, nor do the folders of the second, so keeping the key includes
    // making them.
    settings.knownHostsFiles = {local(QStringLiteral("user_known_hosts")), own};
    // The same path is in the list of files to read and named as the file to write. Without the
    // first, the third login would not find the key the second one stored.
    settings.ownKnownHostsFile = own;
    // A fingerprint that does not match the presented key counts as no trust at all: the host
    // stays unknown and no file is written.
    settings.trustedFingerprint
        = QStringLiteral("SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(failureOf([&] { SftpSession session(settings); }).errorCase(),
        FTPError::Case::unknownHostKey);
    EXPECT_FALSE(QFile::exists(own));

    settings.trustedFingerprint = s_server->hostKey().fingerprint;
    {
        // The session ends with this block, so the file is looked at after the login and the
        // close.
        SftpSession session(settings);
    }
    // The permissions are masked down to reading by group and others; both bits have to be clear.
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // The user's own file comes first in the list but may only be read. The trusted key must not
    // create it.
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("user_known_hosts"))));

    // With no fingerprint to go by, the next login succeeds only if the key is found again in the
    // file written before.
    settings.trustedFingerprint.reset();
    {
        SftpSession session(settings);
    }

    // The user's own file says otherwise: the trusted fingerprint does not outweigh it.
    const SshKeyPair other = SshKeyPair::make(m_home.path(), QStringLiteral("other"));
    ASSERT_TRUE(writeFile(local(QStringLiteral("changed_known_hosts")),
        QStringLiteral("[127.0.0.1]:%1 %2\n")
            .arg(s_server->port())
            .arg(other.publicKeyLine.section(u' ', 0, 1))
            .toUtf8()));
    settings.knownHostsFiles = {local(QStringLiteral("changed_known_hosts"))};
    // This is the right fingerprint of the server's real key, the same one that was enough while
    // the host was unknown. Against a conflicting entry it must not be.
    settings.trustedFingerprint = s_server->hostKey().fingerprint;
    const FTPError error = failureOf([&] { SftpSession session(settings); });
    EXPECT_TRUE(error.errorDescription().contains(QStringLiteral("Host key changed")));
}

// The session gets a name that no resolver has to know and must take the rest from the
// configuration file in its ssh folder.
TEST_F(SshdTest, AHostThatTheSshConfigurationNamesConnectsAsSshWould)
{
    // The alias gives the address, the port, the user and the key; the host key is looked up
    // under the real address and port.
    ASSERT_TRUE(writeFile(m_home.filePath(QStringLiteral("config")),
        QStringLiteral("Host box\n  HostName 127.0.0.1\n  Port %1\n  User %2\n  IdentityFile %3\n")
            .arg(s_server->port())
            .arg(localUserName(), s_server->userKey().privateKeyFile)
            .toUtf8()));
    SshSettings settings = settingsFor(*s_server, m_home.path());
    settings.host = QStringLiteral("box");
    // The 22 here and the cleared user name are what the configuration has to replace; the real
    // port is the test server's. The key file is not set either, so it too can come only from the
    // configuration.
    settings.port = 22;
    settings.username.clear();
    SftpSession session(settings);
    // The session reports the real address, not the alias it was given.
    EXPECT_EQ(session.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(session.port(), s_server->port());
    // The known-hosts file is the test server's own and has no entry for "box". A lookup under the
    // alias would end as an unknown host.
    EXPECT_EQ(session.hostKeyFile(), s_server->knownHostsFile());
}

TEST_F(SshdTest, ListsNamesSizesTimesKindsAndLinksWithoutFollowingThem)
{
    // The time has whole seconds, which is all that SFTP version 3 carries, so it can be compared
    // exactly further down.
    ASSERT_TRUE(writeFile(root(QStringLiteral("notes.txt")), "hello",
        QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)));
    ASSERT_TRUE(writeFile(root(QStringLiteral(".profile")), "x"));
    ASSERT_TRUE(QDir().mkpath(root(QStringLiteral("docs"))));
    // The target is relative, so it is resolved from the link's own folder and points at the
    // folder made above.
    ASSERT_TRUE(QFile::link(QStringLiteral("docs"), root(QStringLiteral("docs-link"))));
    // 04710 is the set-user-ID bit with rwx--x---. It is set after writing, since a write may
    // clear that bit.
    ASSERT_EQ(::chmod(root(QStringLiteral("notes.txt")).toLocal8Bit().constData(), 04710), 0);
    // The long form of a listing puts the same arrow between a link and its target, so a parser
    // that split names there would call this entry "a".
    ASSERT_TRUE(QFile::link(QStringLiteral("docs"), root(QStringLiteral("a -> b"))));
    SftpSession session(keySettings());
    const QList<RemoteEntry> visible = session.list(false);
    const QList<RemoteEntry> all = session.list(true);
    // Gives a copy of the entry, or nothing if the name is missing, so a test can assert that it
    // is there before reading its fields.
    const auto find = [](const QList<RemoteEntry> &entries, const QString &name) {
        for (const RemoteEntry &entry : entries)
            if (entry.name == name)
                return std::optional<RemoteEntry>(entry);
        return std::optional<RemoteEntry>();
    };
    EXPECT_FALSE(find(visible, QStringLiteral(".profile")));
    EXPECT_TRUE(find(all, QStringLiteral(".profile")));
    // Four names are visible and ".profile" makes five. An entry for "." or ".." in the full list
    // would break the sum.
    EXPECT_EQ(visible.size() + 1, all.size());
    const std::optional<RemoteEntry> notes = find(visible, QStringLiteral("notes.txt"));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->kind, RemoteEntry::Kind::file);
    EXPECT_EQ(notes->size, 5);
    EXPECT_EQ(notes->modified, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    // The mode from the attributes, the names from the long form sshd writes.
    EXPECT_EQ(notes->permissions, 04710);
    // The file was made by this process, so these names hold where the suite runs as root.
    EXPECT_EQ(notes->owner, QStringLiteral("root"));
    EXPECT_EQ(notes->group, QStringLiteral("root"));
    EXPECT_TRUE(notes->modifiedIsExact);
    EXPECT_EQ(find(visible, QStringLiteral("docs"))->kind, RemoteEntry::Kind::directory);
    const std::optional<RemoteEntry> link = find(visible, QStringLiteral("docs-link"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isSymbolicLink);
    // The link points at a folder but is reported as a file with isSymbolicLink set, which shows
    // that the listing describes the link and does not look behind it.
    EXPECT_EQ(link->kind, RemoteEntry::Kind::file);
    EXPECT_EQ(link->nameOnServer(), QStringLiteral("docs-link"));
    // SFTP names are exact: a link's name with an arrow in it is its whole name.
    const std::optional<RemoteEntry> arrowed = find(visible, QStringLiteral("a -> b"));
    ASSERT_TRUE(arrowed);
    EXPECT_TRUE(arrowed->isSymbolicLink);
    // nameOnServer has to give back the name with its arrow, or the request would go to a file
    // named "a" and fail.
    session.remove(arrowed->nameOnServer(), false);
    // isSymLink looks at the link itself, so the folder it pointed to has no say in the result.
    EXPECT_FALSE(QFileInfo(root(QStringLiteral("a -> b"))).isSymLink());
    for (const RemoteEntry &entry : all)
        EXPECT_NE(entry.name, QStringLiteral(".")) << "the folder itself is never listed";
}

// Both paths get two modes in turn. The second takes bits away, as from 0755 to 0600, so a call
// that only added bits would fail.
TEST_F(SshdTest, SetsPermissionsOfFilesAndFolders)
{
    ASSERT_TRUE(writeFile(root(QStringLiteral("cgi.sh")), "#!/bin/sh\n"));
    ASSERT_TRUE(QDir().mkpath(root(QStringLiteral("uploads"))));
    SftpSession session(keySettings());
    const struct
    {
        const char *path;
        quint32 mode;
    } cases[] = {{"cgi.sh", 0755}, {"cgi.sh", 0600}, {"uploads", 0777}, {"uploads", 0750}};
    for (const auto &c : cases) {
        session.setPermissions(QString::fromLatin1(c.path), c.mode);
        struct stat info
        {
        };
        ASSERT_EQ(::stat(root(QString::fromLatin1(c.path)).toLocal8Bit().constData(), &info), 0);
        // st_mode holds the file type as well; the mask leaves the twelve permission bits, among
        // them set-user-ID, set-group-ID and sticky.
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.path;
    }
    const FTPError missing
        = failureOf([&] { session.setPermissions(QStringLiteral("gone.sh"), 0644); });
    // The message has to name the path, so that a user who changes many files can tell which one
    // was refused.
    EXPECT_TRUE(missing.errorDescription().contains(u"gone.sh"))
        << missing.errorDescription().toStdString();
}

// Reading is checked against a time set on disk, and setting is checked on disk, so a mistake made
// the same way in both directions cannot cancel itself out.
TEST_F(SshdTest, ReadsAndSetsModificationTimes)
{
    const QDateTime written(QDate(2021, 6, 5), QTime(4, 3, 2), Qt::UTC);
    ASSERT_TRUE(writeFile(root(QStringLiteral("page.html")), "<p>", written));
    SftpSession session(keySettings());
    EXPECT_EQ(session.modificationTime(QStringLiteral("page.html")), written);
    const QDateTime wanted(QDate(2019, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // The time goes out as seconds since 1970 in 32 bits, the width of a time in SFTP version 3.
    session.setModificationTime(QStringLiteral("page.html"), quint32(wanted.toSecsSinceEpoch()));
    EXPECT_EQ(QFileInfo(root(QStringLiteral("page.html"))).lastModified().toUTC(), wanted);
    // Setting the time must leave the content alone; opening the file for writing with truncation
    // would empty it.
    EXPECT_EQ(readFile(root(QStringLiteral("page.html"))), QByteArray("<p>"));
    const FTPError missing = failureOf([&] { session.modificationTime(QStringLiteral("gone")); });
    EXPECT_EQ(missing.errorCase(), FTPError::Case::serverError);
    EXPECT_TRUE(missing.errorDescription().contains(u"gone"));
}

// The first half takes one folder through its whole life, each step using the name the one before
// left. The second half shows that a refused request costs the session nothing.
TEST_F(SshdTest, MakesRenamesChangesIntoAndRemovesFolders)
{
    SftpSession session(keySettings());
    session.makeDirectory(QStringLiteral("made"));
    EXPECT_TRUE(QFileInfo(root(QStringLiteral("made"))).isDir());
    session.rename(QStringLiteral("made"), QStringLiteral("renamed"));
    EXPECT_TRUE(QFileInfo(root(QStringLiteral("renamed"))).isDir());
    session.changeDirectory(QStringLiteral("renamed"));
    EXPECT_EQ(session.currentPath(), QDir(root(QStringLiteral("renamed"))).canonicalPath());
    // Written on disk behind the session's back, so the count of one in the listing has to come
    // from the server.
    ASSERT_TRUE(writeFile(root(QStringLiteral("renamed/file")), "abc"));
    EXPECT_EQ(session.list().size(), 1);
    session.remove(QStringLiteral("file"), false);
    // The session steps out first because "renamed" is a name relative to the parent folder.
    session.changeDirectory(QStringLiteral(".."));
    // The second argument tells folders from files: true here, false for the file above. SFTP has
    // separate requests for the two.
    session.remove(QStringLiteral("renamed"), true);
    EXPECT_FALSE(QFileInfo::exists(root(QStringLiteral("renamed"))));

    // Refusals are the server's words about the path; the connection stays usable.
    const struct
    {
        const char *name;
        std::function<void()> step;
    } refusals[] = {
        {"change into a file",
            [&] {
                // If the file cannot be written the step does nothing and throws nothing, and
                // failureOf then reports that it did not fail.
                if (writeFile(root(QStringLiteral("plain")), "x"))
                    session.changeDirectory(QStringLiteral("plain"));
            }},
        {"change into nothing", [&] { session.changeDirectory(QStringLiteral("nowhere")); }},
        {"remove nothing", [&] { session.remove(QStringLiteral("nowhere"), false); }},
        {"make an existing folder",
            [&] {
                // The first call must succeed and the second be refused. As the loop sees only the
                // error, "twice" must not exist before this step.
                session.makeDirectory(QStringLiteral("twice"));
                session.makeDirectory(QStringLiteral("twice"));
            }},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        EXPECT_EQ(failureOf(refusal.step).errorCase(), FTPError::Case::serverError);
        EXPECT_TRUE(session.isOpen());
    }
    // isOpen tells the session's own view, while this asks about the other end: after four
    // refusals the server must not have hung up either.
    EXPECT_FALSE(session.peerHasClosed());
}

TEST_F(SshdTest, TransfersBothWaysWithProgressAndContinuesAfterAKeptPart)
{
    // Several times what is in flight at once, and not a whole number of blocks.
    const QByteArray content = patterned(5 * 1024 * 1024 + 123, 'a');
    ASSERT_TRUE(writeFile(local(QStringLiteral("source")), content));
    SftpSession session(keySettings());
    qint64 lastReport = 0;
    bool monotonic = true;
    // Checks every report: the count may never go back, and the total must be the full size from
    // the first report on. The same function serves both directions.
    const auto progress = [&](qint64 bytes, std::optional<qint64> total) {
        monotonic = monotonic && bytes >= lastReport && total == content.size();
        lastReport = bytes;
    };
    session.upload(local(QStringLiteral("source")), QStringLiteral("uploaded"), progress, {});
    EXPECT_EQ(readFile(root(QStringLiteral("uploaded"))), content);
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(lastReport, content.size());

    // Without the reset the first report of the download would lie below the last one of the
    // upload, and the check for falling counts would fail.
    lastReport = 0;
    session.download(QStringLiteral("uploaded"), local(QStringLiteral("downloaded")), progress, {});
    EXPECT_EQ(readFile(local(QStringLiteral("downloaded"))), content);
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(lastReport, content.size());

    // A kept part holds the first bytes; only the rest is asked for.
    TransferOptions partOptions;
    partOptions.partialPath = local(QStringLiteral("download.part"));
    // The first 1000000 of 5243003 bytes, taken from the real content, so that the rest can be
    // joined to them.
    ASSERT_TRUE(writeFile(partOptions.partialPath, content.left(1000000)));
    qint64 firstReport = -1;
    session.download(
        QStringLiteral("uploaded"), local(QStringLiteral("resumed")),
        [&](qint64 bytes, std::optional<qint64>) {
            if (firstReport < 0)
                firstReport = bytes;
        },
        partOptions);
    EXPECT_EQ(readFile(local(QStringLiteral("resumed"))), content);
    // Progress counts the bytes already kept. A download that began again at 0 would first report
    // one block, far below 1000000.
    EXPECT_GT(firstReport, 1000000);
    // Once the file is whole under its final name, nothing may stay at the part's path.
    EXPECT_FALSE(QFile::exists(partOptions.partialPath));

    // An upload onto a shorter remote file continues after its bytes.
    ASSERT_TRUE(writeFile(root(QStringLiteral("continued")), content.left(3000000)));
    TransferOptions continueOptions;
    // The remote file holds the first 3000000 bytes. Without this option an upload starts over, so
    // the first bytes would be sent again.
    continueOptions.continueDestination = true;
    session.upload(
        local(QStringLiteral("source")), QStringLiteral("continued"), {}, continueOptions);
    // The whole content is compared, so a wrong offset would show as a gap or as bytes written
    // twice.
    EXPECT_EQ(readFile(root(QStringLiteral("continued"))), content);
}

// Two failures on different sides: a remote file that does not exist and a local folder that
// cannot be one. The first must leave the old local file alone, the second must be blamed on the
// local side.
TEST_F(SshdTest, AFailedDownloadLeavesTheDestinationAndAFullDiskIsALocalFileError)
{
    ASSERT_TRUE(writeFile(root(QStringLiteral("big")), patterned(4 * 1024 * 1024, 'b')));
    ASSERT_TRUE(writeFile(local(QStringLiteral("kept")), "old"));
    SftpSession session(keySettings());
    const FTPError missing = failureOf(
        [&] { session.download(QStringLiteral("absent"), local(QStringLiteral("kept")), {}, {}); });
    EXPECT_EQ(missing.errorCase(), FTPError::Case::serverError);
    // The request failed before any byte came, so the old content has to be there still, neither
    // emptied nor removed.
    EXPECT_EQ(readFile(local(QStringLiteral("kept"))), "old");

    // A file where the destination's folder must be.
    ASSERT_TRUE(writeFile(local(QStringLiteral("notafolder")), "x"));
    // The name hides the helper local() from here on, also within its own initializer; that is why
    // the lambda builds its path with m_home.filePath.
    const FTPError local = failureOf([&] {
        session.download(
            QStringLiteral("big"), m_home.filePath(QStringLiteral("notafolder/big")), {}, {});
    });
    EXPECT_EQ(local.errorCase(), FTPError::Case::localFileError);
    // The connection is still in step for the next request.
    EXPECT_EQ(session.list().size(), 1);
}

// The cancel comes from a second thread while this one is inside upload, as it would from a user
// interface. It ends the session too, so the object cannot be used for another request.
TEST_F(SshdTest, ACancelFromAnotherThreadEndsTheTransferAndTheConnection)
{
    // 64 MiB leaves plenty still to send when the first progress report starts the cancel.
    ASSERT_TRUE(writeFile(local(QStringLiteral("large")), patterned(64 * 1024 * 1024, 'c')));
    SftpSession session(keySettings());
    // Shared by the options and by the thread's copy, so it lives until the last of them is done
    // with it.
    auto cancellation = std::make_shared<TransferCancellation>();
    TransferOptions options;
    options.cancellation = cancellation;
    std::atomic<bool> started = false;
    std::thread canceller;
    const FTPError error = failureOf([&] {
        session.upload(
            local(QStringLiteral("large")), QStringLiteral("large"),
            [&](qint64, std::optional<qint64>) {
                // exchange lets just the first report start a thread. Assigning to a std::thread
                // that is still joinable would end the program.
                if (!started.exchange(true))
                    canceller = std::thread([cancellation] { cancellation->cancel(); });
            },
            options);
    });
    // A joinable thread must be joined before it is destroyed, or the program ends. If the upload
    // failed before its first report, no thread was started and there is nothing to join.
    if (canceller.joinable())
        canceller.join();
    EXPECT_EQ(error.errorCase(), FTPError::Case::cancelled)
        << error.errorDescription().toStdString();
    EXPECT_FALSE(session.isOpen());
    // The size on the server shows that the upload really stopped part of the way and did not just
    // report an error after sending everything.
    EXPECT_LT(QFileInfo(root(QStringLiteral("large"))).size(), 64 * 1024 * 1024);
}

} // namespace

namespace {

// The connection log in plain words: the steps of the login, then each request with its
// answer, a transfer's or listing's many answers in one line, the server's text escaped.
TEST_F(SshdTest, TellsTheConnectionLogEachStepAndRequestInPlainWords)
{
    ASSERT_TRUE(writeFile(root(QStringLiteral("a.txt")), "a"));
    ASSERT_TRUE(writeFile(local(QStringLiteral("source")), patterned(300 * 1024, 'l')));
    std::mutex mutex;
    QList<ExchangeLine> lines;
    SshSettings settings = settingsFor(*s_server, m_home.path());
    settings.identityFile = s_server->encryptedUserKey().privateKeyFile;
    // The passphrase is given in advance, so no prompt is needed, and the loop below can check
    // that it appears in no line of the log.
    settings.keyPassphrase = SshServerProcess::passphrase();
    settings.onExchange = [&](const ExchangeLine &line) {
        // The callback makes no assumption about the thread it is called on; the reader below
        // takes the same lock.
        const std::lock_guard lock(mutex);
        lines.append(line);
    };
    {
        SftpSession session(settings);
        session.list(false);
        session.upload(local(QStringLiteral("source")), QStringLiteral("up.bin"), {}, {});
        session.download(QStringLiteral("up.bin"), local(QStringLiteral("down.bin")), {}, {});
        // The name holds an escape character and the file does not exist, so one request tests
        // both how a name is written to the log and how a refusal is.
        EXPECT_EQ(
            failureOf([&] { session.remove(QStringLiteral("no\x1b[2Jsuch"), false); }).errorCase(),
            FTPError::Case::serverError);
    }
    const std::lock_guard lock(mutex);
    ASSERT_FALSE(lines.isEmpty());
    const int connection = lines.first().connection;
    // The number ties lines to their connection. It must be above 0 and the same in all lines of
    // this one session.
    EXPECT_GT(connection, 0);
    QStringList texts;
    for (const ExchangeLine &line : std::as_const(lines)) {
        EXPECT_EQ(line.connection, connection);
        // The direction goes in front of the text, so that a single string in the checks below
        // covers both.
        texts << (line.direction == ExchangeLine::Direction::sent ? u"> "_s : u"< "_s) + line.text;
        EXPECT_FALSE(line.text.contains(SshServerProcess::passphrase())) << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(u'\x1b')) << "the server's text is escaped";
    }
    const QString folder = root();
    const QString uploaded = root(QStringLiteral("up.bin"));
    // Returns an AssertionResult so that a missing line is reported together with the whole log,
    // not just as false.
    const auto has = [&](const QString &text) {
        return texts.contains(text) ? testing::AssertionSuccess()
                                    : testing::AssertionFailure()
                << text.toStdString() << " is not among:\n"
                << texts.join(u'\n').toStdString();
    };
    EXPECT_EQ(texts.first(), u"> Connecting to 127.0.0.1 port %1"_s.arg(s_server->port()));
    EXPECT_TRUE(has(u"< Host key ssh-ed25519 %1, known from %2"_s.arg(
        s_server->hostKey().fingerprint, s_server->knownHostsFile())));
    EXPECT_TRUE(has(u"> Logging in as "_s + localUserName()));
    EXPECT_TRUE(has(u"< Authenticated by publickey"_s));
    EXPECT_TRUE(has(u"> INIT version 3"_s));
    EXPECT_TRUE(has(u"< VERSION 3"_s));
    EXPECT_TRUE(has(u"> OPENDIR "_s + folder));
    // The counts come from the session's own constants, so tuning them does not break the test.
    EXPECT_TRUE(has(u"> READDIR %1, %2 requests in flight"_s.arg(folder).arg(
        SftpSession::folderReadsInFlight)));
    // ".", ".." and the file.
    EXPECT_TRUE(has(u"< NAME 3 names in 1 replies, then end of folder"_s));
    EXPECT_TRUE(has(u"> CLOSE "_s + folder));
    EXPECT_TRUE(has(u"> OPEN %1 (write, create, truncate)"_s.arg(uploaded)));
    // 300 * 1024 is 307200 bytes. The number of replies follows from how much one write carries,
    // so a change to that size changes this line.
    EXPECT_TRUE(has(u"< OK 307200 bytes in 10 replies"_s));
    EXPECT_TRUE(has(u"> OPEN %1 (read)"_s.arg(uploaded)));
    EXPECT_TRUE(has(u"> READ %1 from byte 0, %2 bytes a request, %3 in flight"_s.arg(uploaded)
                        .arg(SftpSession::readSize)
                        .arg(SftpSession::requestsInFlight)));
    EXPECT_EQ(texts.filter(QRegularExpression(u"^< DATA "_s)).size(), 1) << "one line a download";
    // The byte count is fixed but the number of replies is left open, because a server may answer
    // a read with fewer bytes than asked.
    EXPECT_EQ(texts
                  .filter(QRegularExpression(
                      u"^< DATA 307200 bytes in \\d+ replies, then end of file$"_s))
                  .size(),
        1);
    // The doubled backslash makes the expected text hold the four characters \x1b, not the escape
    // character itself.
    EXPECT_TRUE(has(u"> REMOVE %1/no\\x1b[2Jsuch"_s.arg(folder)));
    // The log gives the status in words with its number; 2 is the protocol's code for a missing
    // file.
    EXPECT_TRUE(has(u"< STATUS No such file (2)"_s));
}

} // namespace

namespace {

// libssh hands a ProxyJump to OpenSSH's ssh through the shell; a second sshd is the jump
// host, and a stand-in for ssh, first on the PATH, gives ssh the jump host's known hosts and
// key and marks that it ran.
class ProxyJumpTest : public SshdTest
{
protected:
    // This hides the base's function of the same name, and GoogleTest calls only this one, so the
    // server behind the jump host has to be started from here.
    static void SetUpTestSuite()
    {
        SshdTest::SetUpTestSuite();
        s_jump = new SshServerProcess(SshServerProcess::Forwarding::toLoopback);
    }
    static void TearDownTestSuite()
    {
        delete s_jump;
        s_jump = nullptr;
        SshdTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        SshdTest::SetUp();
        ASSERT_TRUE(s_jump->isRunning()) << s_jump->startError().toStdString();
        const QString jumpConfig = m_home.filePath(QStringLiteral("jump_config"));
        // BatchMode keeps ssh from waiting for an answer nobody will give, and the strict checking
        // makes it refuse a jump host that the file does not list. Either problem thus ends the
        // test quickly instead of hanging it.
        ASSERT_TRUE(writeFile(jumpConfig,
            u"Host 127.0.0.1\n  UserKnownHostsFile %1\n  IdentityFile %2\n  IdentitiesOnly yes\n"
            u"  BatchMode yes\n  StrictHostKeyChecking yes\n"_s
                .arg(s_jump->knownHostsFile(), s_jump->userKey().privateKeyFile)
                .toUtf8()));
        ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral("bin"))));
        const QString ssh = m_home.filePath(QStringLiteral("bin/ssh"));
        // Adds one line to the marker for each run, then exec replaces the script with the real
        // ssh, which keeps the input and output that carry the connection. "$@" passes the
        // arguments on unchanged, spaces included.
        ASSERT_TRUE(writeFile(ssh,
            u"#!/bin/sh\necho ran >> '%1'\nexec /usr/bin/ssh -F '%2' \"$@\"\n"_s
                .arg(marker(), jumpConfig)
                .toUtf8()));
        // Without the execute bit the search along the PATH would skip this file and find the real
        // ssh.
        ASSERT_EQ(::chmod(QFile::encodeName(ssh).constData(), 0700), 0);
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_home.filePath(QStringLiteral("bin"))) + ':' + m_path);
    }
    void TearDown() override { qputenv("PATH", m_path); }
    QString marker() const { return m_home.filePath(QStringLiteral("ssh-ran")); }
    // Replaces the configuration in the session's ssh folder; a test may call it again between two
    // logins.
    void writeConfig(const QString &text)
    {
        ASSERT_TRUE(writeFile(m_home.filePath(QStringLiteral("config")), text.toUtf8()));
    }

    static SshServerProcess *s_jump;
    QByteArray m_path;
};

SshServerProcess *ProxyJumpTest::s_jump = nullptr;

TEST_F(ProxyJumpTest, AHostBehindAJumpHostConnectsThroughIt)
{
    // %2 appears twice and is filled in both places by one value: the user is the same on the
    // target and on the jump host.
    writeConfig(u"Host inside\n  HostName 127.0.0.1\n  Port %1\n  User %2\n  IdentityFile %3\n"
                u"  ProxyJump %2@127.0.0.1:%4\n"_s.arg(s_server->port())
                    .arg(localUserName(), s_server->userKey().privateKeyFile)
                    .arg(s_jump->port()));
    SshSettings settings = settingsFor(*s_server, m_home.path());
    settings.host = u"inside"_s;
    settings.port = 22;
    settings.username.clear();
    SftpSession session(settings);
    // The key that counts for the session is that of the host behind the jump, so it has to be
    // found in the target's file.
    EXPECT_EQ(session.hostKeyFile(), s_server->knownHostsFile());
    // Exactly one line: the jump went through ssh, and ssh was started once.
    EXPECT_EQ(readFile(marker()), "ran\n");
    ASSERT_TRUE(writeFile(root(u"seen.txt"_s), "x"));
    // A listing through the tunnel shows that the connection carries requests after the login, not
    // just the login itself.
    EXPECT_EQ(session.list(false).size(), 1);
}

// The first part checks that odd names are refused before ssh is started; the second uses valid
// names and an address where the jump must fail. The marker must therefore be looked at between
// the two.
TEST_F(ProxyJumpTest, ANameTheShellWouldReadAsMoreIsRefusedAndAFailedJumpSaysSo)
{
    // "Host *" applies to any name, so the jump is in force for the odd host names as well.
    writeConfig(u"Host *\n  Port %1\n  ProxyJump %2@127.0.0.1:%3\n"_s.arg(s_server->port())
                    .arg(localUserName())
                    .arg(s_jump->port()));
    SshSettings settings = settingsFor(*s_server, m_home.path());
    settings.identityFile = s_server->userKey().privateKeyFile;
    // The first would close a quoted string and begin a new command, the second is a command
    // substitution that works even inside double quotes.
    for (const QString &host : {u"127.0.0.1';touch x;'"_s, u"$(touch x)"_s}) {
        settings.host = host;
        const FTPError refused = failureOf([&] { SftpSession session(settings); });
        EXPECT_EQ(refused.errorCase(), FTPError::Case::invalidArgument) << host.toStdString();
    }
    settings.host = u"127.0.0.1"_s;
    // The host is a plain address again, so the semicolon in the user name is the one reason left
    // to refuse.
    settings.username = u"ann;id"_s;
    EXPECT_EQ(failureOf([&] { SftpSession session(settings); }).errorCase(),
        FTPError::Case::invalidArgument);
    EXPECT_FALSE(QFile::exists(marker())) << "nothing was run";

    // A jump host that ssh cannot reach: the failure names the jump.
    writeConfig(u"Host *\n  Port %1\n  ProxyJump %2@127.0.0.1:1\n"_s.arg(s_server->port())
                    .arg(localUserName()));
    // A valid user name again, so that the login gets past the check of the names and on to the
    // jump.
    settings.username = localUserName();
    const FTPError failed = failureOf([&] { SftpSession session(settings); });
    // connectionFailed, not invalidArgument: the names are fine this time and the route is what
    // did not work.
    EXPECT_EQ(failed.errorCase(), FTPError::Case::connectionFailed);
    EXPECT_TRUE(failed.errorDescription().contains(u"ProxyJump"_s))
        << failed.errorDescription().toStdString();
}

} // namespace
