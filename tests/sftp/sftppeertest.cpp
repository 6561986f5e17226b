// The SFTP session against paramiko's server side: password and keyboard-interactive logins,
// and a server that misbehaves as real ones never do.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "remote/exchangeline.h"
#include "remote/ftperror.h"
#include "remote/namesegment.h"
#include "sftp/private/sftpsession.h"
#include "sftptesting.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using Private::CredentialRequest;
using Private::SftpSession;
using Private::SshSettings;

namespace {

// Runs a step that is meant to fail and hands back what it threw, so that the caller can check the
// case and the text. Only an FTPError is caught here; an exception of another type passes on to
// the caller.
FTPError failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const FTPError &error) {
        return error;
    }
    // ADD_FAILURE marks the test as failed but does not end it, so an error still has to be
    // returned. The one below is a filler; checks made on it afterwards may fail as well and mean
    // nothing.
    ADD_FAILURE() << "the step did not fail";
    return FTPError::notConnected();
}

class SftpPeerTest : public ::testing::Test
{
protected:
    // Without SSH_AUTH_SOCK no agent of the user who runs the suite can offer keys, so a login
    // depends on the settings of the case alone.
    void SetUp() override
    {
        ::unsetenv("SSH_AUTH_SOCK");
        ASSERT_TRUE(m_home.isValid());
    }
    QTemporaryDir m_home;
};

// Each case starts a peer that takes one way of logging in, then checks the outcome, the log and
// the questions asked. Passwords and interactive answers share one table because both reach the
// session through the same prompt callback.
TEST_F(SftpPeerTest, LogsInWithAPasswordOrKeyboardInteractiveAnswers)
{
    const struct
    {
        const char *name;
        QString auth;
        QString storedPassword;
        // One list for each question, taken from the front. When none is left the prompt declines,
        // which is how the cases without answers come to expect cancelled and not
        // authenticationFailed.
        QList<QStringList> answers;
        std::optional<FTPError::Case> failure;
        // The questions expected, in order. A stored password is tried without a question, so
        // "stored password refused, then asked" expects one question, not two.
        QList<CredentialRequest::Kind> asked;
    } cases[] = {
        {"stored password", QStringLiteral("password"), QStringLiteral("secret"), {}, {}, {}},
        {"password asked", QStringLiteral("password"), QString(), {{QStringLiteral("secret")}}, {},
            {CredentialRequest::Kind::password}},
        {"stored password refused, then asked", QStringLiteral("password"), QStringLiteral("wrong"),
            {{QStringLiteral("secret")}}, {}, {CredentialRequest::Kind::password}},
        {"password refused, nothing more asked", QStringLiteral("password"),
            QStringLiteral("wrong"), {}, FTPError::Case::cancelled,
            {CredentialRequest::Kind::password}},
        {"interactive", QStringLiteral("keyboard-interactive"), QString(),
            {{QStringLiteral("secret"), QStringLiteral("blue")}}, {},
            {CredentialRequest::Kind::keyboardInteractive}},
        {"interactive declined", QStringLiteral("keyboard-interactive"), QString(), {},
            FTPError::Case::cancelled, {CredentialRequest::Kind::keyboardInteractive}},
        {"interactive answered wrong", QStringLiteral("keyboard-interactive"), QString(),
            {{QStringLiteral("secret"), QStringLiteral("red")}},
            FTPError::Case::authenticationFailed, {CredentialRequest::Kind::keyboardInteractive}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SftpPeerProcess peer(QStringLiteral("normal"), c.auth);
        ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
        SshSettings settings = settingsFor(peer, m_home.path());
        // Replaces the right password that settingsFor took from the peer; left in place, it would
        // let the refused and asked cases log in at once.
        settings.password = c.storedPassword;
        RecordingPrompt prompt;
        prompt.answers = c.answers;
        // The callback points back at the prompt, so the prompt has to outlive the session that
        // may call it. Its answers are set before the login starts.
        settings.prompt = prompt.callback();
        QStringList logged;
        // The list is declared outside the block that holds the session, so it is still there for
        // a line logged while the session closes.
        settings.onExchange = [&logged](const ExchangeLine &line) { logged.append(line.text); };
        if (!c.failure) {
            SftpSession session(settings);
            EXPECT_EQ(session.currentPath(), QStringLiteral("/"));
            EXPECT_TRUE(logged.contains(QStringLiteral("Authenticated by ") + c.auth))
                << logged.join(u'\n').toStdString();
        } else {
            // The login runs inside the constructor, so building the session is the whole step and
            // no session exists when it fails.
            const FTPError error = failureOf([&] { SftpSession session(settings); });
            EXPECT_EQ(error.errorCase(), *c.failure) << error.errorDescription().toStdString();
        }
        // The log names the method, never what was given for it.
        for (const QString &line : std::as_const(logged))
            for (const char *secret : {"secret", "wrong", "blue", "red"})
                EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
        QList<CredentialRequest::Kind> asked;
        for (const CredentialRequest &request : prompt.asked)
            asked.append(request.kind);
        // Order and number count as well as the kinds: an extra question after a right answer
        // fails the case.
        EXPECT_EQ(asked, c.asked);
        // The check for an empty list comes first because first() must not be called on one.
        if (c.auth == u"keyboard-interactive" && !prompt.asked.isEmpty()) {
            const CredentialRequest &round = prompt.asked.first();
            EXPECT_EQ(round.name, QStringLiteral("Orvanta test login"));
            EXPECT_EQ(round.instruction, QStringLiteral("Answer both questions."));
            ASSERT_EQ(round.prompts.size(), 2);
            // The echo flags follow the order of the answers: the first prompt takes the secret
            // and must hide it, the second takes the colour and may show it.
            EXPECT_FALSE(round.prompts[0].echo);
            EXPECT_TRUE(round.prompts[1].echo);
        }
    }
}

// Both modes must end in the same state, with "/" as home and as current folder. The rest shows
// that this fallback is a working base for relative paths, not just a text the session reports.
TEST_F(SftpPeerTest, AServerThatNamesNoAbsoluteHomeStartsTheSessionAtTheTop)
{
    for (const QString &mode : {QStringLiteral("no-home"), QStringLiteral("relative-home")}) {
        SCOPED_TRACE(mode.toStdString());
        SftpPeerProcess peer(mode);
        ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
        // This is the one entry in the peer's folder; the listing below counts on finding exactly
        // it.
        ASSERT_TRUE(QDir(peer.rootPath()).mkpath(QStringLiteral("pub")));
        SftpSession session(settingsFor(peer, m_home.path()));
        EXPECT_EQ(session.homePath(), QStringLiteral("/"));
        EXPECT_EQ(session.currentPath(), QStringLiteral("/"));
        // Relative paths still resolve against it.
        session.changeDirectory(QStringLiteral("pub"));
        EXPECT_EQ(session.currentPath(), QStringLiteral("/pub"));
        // Names without a long form are owned by the numbers the attributes carry.
        session.changeDirectory(QStringLiteral("/"));
        // 02750 is the set-group-ID bit on top of rwxr-x---. A listing that kept just the lower
        // nine bits would report 0750 and fail.
        ASSERT_EQ(
            ::chmod(QFile::encodeName(peer.rootPath() + QStringLiteral("/pub")).constData(), 02750),
            0);
        const QList<RemoteEntry> listed = session.list(true);
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].permissions, 02750);
        // The folder was made by this process, so its owner is the user running the test, here
        // expected as a decimal number and not as a name.
        EXPECT_EQ(listed[0].owner, QString::number(::getuid()));
        EXPECT_EQ(listed[0].group, QString::number(::getgid()));
    }
}

// The listing and the walk have different duties: the listing shows odd names unchanged, while the
// walk, whose names become paths, refuses those that cannot be one segment.
TEST_F(SftpPeerTest, NamesThatCannotBePathsAreListedAsTheyAreButDotNamesAndBadBytesNever)
{
    SftpPeerProcess peer(QStringLiteral("hostile-names"));
    ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
    SftpSession session(settingsFor(peer, m_home.path()));
    QStringList names;
    for (const RemoteEntry &entry : session.list(true))
        names << entry.name;
    // The comparison covers the order too. The second name holds a real NUL between "nul" and
    // "name", eight characters in all, so a name cut at the NUL would show up as a difference.
    const QStringList expected {QStringLiteral("a/b"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("name"), QStringLiteral("cr\rname"),
        QStringLiteral("lf\nname"), QStringLiteral("\x1b[31mred"), QStringLiteral(".hidden"),
        QStringLiteral("good.txt")};
    EXPECT_EQ(names, expected);
    // Leaving out hidden entries drops ".hidden" and nothing else: 7 names become 6.
    EXPECT_EQ(session.list(false).size(), expected.size() - 1);

    // A walk takes only the good name and tells which were refused, and why.
    const RemoteTree tree = walkRemoteTree(QStringLiteral("/"), {}, [&](const QString &folder) {
        return QList<RemoteEntry>(folder == u"/" ? session.list(true) : QList<RemoteEntry>());
    });
    QStringList files;
    for (const RemoteTree::File &file : tree.files)
        files << file.relativePath;
    // Of the 7 names 3 are taken and 4 refused. The name with the escape sequence is among those
    // taken, since it is a valid path segment however it would look on a terminal.
    EXPECT_EQ(files,
        (QStringList {
            QStringLiteral("\x1b[31mred"), QStringLiteral(".hidden"), QStringLiteral("good.txt")}));
    QList<NameSegmentProblem> problems;
    for (const RemoteTree::Left &left : tree.refusedNames)
        problems << left.problem;
    // The problems come in the order of the listing: the slash, the NUL, then CR and LF, which
    // share one value and so appear as two equal entries.
    EXPECT_EQ(problems,
        (QList<NameSegmentProblem> {NameSegmentProblem::containsSlash,
            NameSegmentProblem::containsNul, NameSegmentProblem::containsLineBreak,
            NameSegmentProblem::containsLineBreak}));
}

// A size the listing gave spares the STAT (the lying server's STAT is never read), still
// tells a download cut short, and a file that shrank or grew since it was listed arrives
// whole.
TEST_F(SftpPeerTest, ADownloadOfAListedSizeAsksNoStat)
{
    const struct
    {
        const char *name;
        QString mode;
        // The size handed to the download as already known. The file on the server has 200000
        // bytes in all four cases.
        qint64 listed;
        QString error;
    } cases[] = {
        {"size listed", QStringLiteral("lying-size"), 200000, {}},
        {"cut short of it", QStringLiteral("lying-size"), 300000,
            QStringLiteral("Transfer failed: The file ended after 200000 of 300000 bytes")},
        {"shrank since listed", QStringLiteral("normal"), 300000, {}},
        {"grew since listed", QStringLiteral("normal"), 1000, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SftpPeerProcess peer(c.mode);
        ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
        ASSERT_TRUE(writeFile(peer.rootPath() + QStringLiteral("/file"), patterned(200000, 'p')));
        SftpSession session(settingsFor(peer, m_home.path()));
        TransferOptions options;
        options.knownSize = c.listed;
        const QString local = m_home.filePath(QStringLiteral("file"));
        // The cases share one folder. A file left by "size listed" would make the next case, which
        // must leave none, look as if it had written one.
        QFile::remove(local);
        QString error;
        try {
            session.download(QStringLiteral("/file"), local, {}, options);
        } catch (const FTPError &failure) {
            error = failure.errorDescription();
        }
        EXPECT_EQ(error, c.error);
        // The final name appears only with a whole file, so it exists exactly where no error is
        // expected.
        EXPECT_EQ(QFile::exists(local), c.error.isEmpty());
        if (c.error.isEmpty()) {
            // "shrank since listed" and "cut short of it" both list 300000 for 200000 bytes and
            // differ in the peer's mode alone; the first has to arrive whole, the second has to
            // fail.
            EXPECT_EQ(readFile(local), patterned(200000, 'p'));
        }
    }
}

// Each case names a mode in which the peer breaks one limit, and the session must end the request
// with an error instead of waiting or reading on.
TEST_F(SftpPeerTest, WhatAServerSendsIsBounded)
{
    const struct
    {
        const char *name;
        QString mode;
        bool listing;
        FTPError::Case errorCase;
        // Compared as a whole, numbers included: 65552 is 16 bytes more than the 65536 asked for,
        // and 10485760 is 10 * 1024 * 1024.
        QString text;
        // True where the part file must hold the bytes that came; false leaves the part file
        // unchecked.
        bool keptPart;
    } cases[] = {
        {"listing that never ends", QStringLiteral("endless-listing"), true,
            FTPError::Case::transferFailed, QStringLiteral("Transfer failed: Listing too large"),
            false},
        {"read that stalls", QStringLiteral("stalled-read"), false, FTPError::Case::transferFailed,
            QStringLiteral("Transfer failed: Read failed: Timed out after 1.5 s"), false},
        {"size that lies", QStringLiteral("lying-size"), false, FTPError::Case::transferFailed,
            QStringLiteral("Transfer failed: The file ended after 200000 of 1000000 bytes"), true},
        {"more bytes than asked", QStringLiteral("oversized-data"), false,
            FTPError::Case::invalidResponse,
            QStringLiteral(
                "Invalid server response: The server sent 65552 bytes for a read of 65536"),
            false},
        {"packet too long", QStringLiteral("huge-packet"), false, FTPError::Case::invalidResponse,
            QStringLiteral(
                "Invalid server response: The server sent an SFTP packet of 10485760 bytes"),
            false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SftpPeerProcess peer(c.mode);
        ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
        ASSERT_TRUE(writeFile(peer.rootPath() + QStringLiteral("/file"), patterned(200000, 'p')));
        SshSettings settings = settingsFor(peer, m_home.path());
        // The stalled read waits this long, and its expected text gives the same time as "1.5 s",
        // so the two have to change together.
        settings.timeout = std::chrono::milliseconds(1500);
        // Opened outside failureOf, so that an error in the login cannot pass for the one the case
        // expects.
        SftpSession session(settings);
        TransferOptions options;
        options.partialPath = m_home.filePath(QStringLiteral("file.part"));
        // A part left by an earlier case would be taken as the start of this download, and the
        // byte counts in the expected texts would no longer hold.
        QFile::remove(options.partialPath);
        const FTPError error = failureOf([&] {
            if (c.listing)
                session.list(true);
            else
                session.download(
                    QStringLiteral("file"), m_home.filePath(QStringLiteral("file")), {}, options);
        });
        EXPECT_EQ(error.errorCase(), c.errorCase);
        EXPECT_EQ(error.errorDescription(), c.text);
        EXPECT_FALSE(QFile::exists(m_home.filePath(QStringLiteral("file"))));
        // What did come is kept only when it can be trusted as the start of the file.
        if (c.keptPart) {
            EXPECT_EQ(readFile(options.partialPath), patterned(200000, 'p'));
        }
    }
}

TEST_F(SftpPeerTest, RepliesOutOfOrderOrShortStillMakeTheWholeFile)
{
    // At 65536 bytes a read this is 48 full reads and 77 bytes over, enough for replies to
    // overtake each other and for a last read that is not full.
    const QByteArray content = patterned(3 * 1024 * 1024 + 77, 'r');
    for (const QString &mode : {QStringLiteral("reordered-reads"), QStringLiteral("short-reads")}) {
        SCOPED_TRACE(mode.toStdString());
        SftpPeerProcess peer(mode);
        ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
        ASSERT_TRUE(writeFile(peer.rootPath() + QStringLiteral("/file"), content));
        SftpSession session(settingsFor(peer, m_home.path()));
        // Named after the mode, so the second case cannot pass on the file the first one wrote.
        const QString target = m_home.filePath(mode);
        session.download(QStringLiteral("file"), target, {}, {});
        EXPECT_EQ(readFile(target), content);
    }
}

// The check-file extension hashes a file without a download; a reply of another length or
// algorithm is not taken for the file's hash, and a server without it is asked nothing.
TEST_F(SftpPeerTest, FilesAreHashedByTheCheckFileExtensionWhereOffered)
{
    const QByteArray content = patterned(100000, 'h');
    // The raw 32 bytes of the SHA-256, not hex text; fileHash is expected to return the same form.
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    const struct
    {
        const char *mode;
        bool offered;
        // True where the reply must be accepted. Offered but not readable means the session has to
        // turn the reply down, as with the short and the MD5 one.
        bool reads;
    } cases[] = {
        {"check-file", true, true},
        {"check-file-short", true, false},
        {"check-file-md5", true, false},
        {"normal", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        SftpPeerProcess peer(QString::fromLatin1(c.mode));
        ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
        ASSERT_TRUE(writeFile(peer.rootPath() + QStringLiteral("/a file"), content));
        SftpSession session(settingsFor(peer, m_home.path()));
        EXPECT_EQ(session.contentHashMethod().has_value(), c.offered);
        if (c.reads) {
            // The relative name is resolved against the current folder, and the space in it must
            // reach the server unchanged. The failing cases below use the absolute path.
            EXPECT_EQ(session.fileHash(QStringLiteral("a file")), digest);
            continue;
        }
        const FTPError error = failureOf([&] { session.fileHash(QStringLiteral("/a file")); });
        // A refused reply and an extension that is not there are told apart, so that a caller can
        // see whether the server has the method at all.
        EXPECT_EQ(error.errorCase(),
            c.offered ? FTPError::Case::invalidResponse : FTPError::Case::notOffered);
        // The connection stays in step: the next request is answered.
        session.changeDirectory(QStringLiteral("/"));
    }
}

} // namespace
