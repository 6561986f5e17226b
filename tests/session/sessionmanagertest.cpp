/*
 * Runs a SessionManager against a live FTP server process and checks three things: the state it
 * shows, the order of its change notifications, and the files left under the server's root.
 * Operations come back as QCoro tasks, and a test waits for them before it reads the state. Where
 * nothing is awaited, as with disconnect() and the hidden-files setter, it runs posted jobs or
 * watches a signal instead. The notification log is emptied each time it is taken, so a test takes
 * it once to drop the set-up noise and again to see just the step under test.
 */
#include <functional>

#include <QCoroTask>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "sessiontestsupport.h"
#include "support/refusingport.h"
#include "support/testfiles.h"
#include "session/sessionmanager.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

using Names = QSet<QString>;
using Log = QStringList;

// The parameter is the kind of server. GoogleTest builds a new fixture object for each test and
// parameter, so files that one test creates, renames or deletes never reach the next.
class SessionManagerTest : public testing::TestWithParam<FtpServerProcess::Kind>
{
protected:
    // Lays out the tree the expectations count on: readme.txt and pub in the root, a.txt and an
    // empty sub in pub. Several tests compare whole sets of names, so one more visible entry here
    // breaks them.
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        writeServerFile(m_server, QStringLiteral("readme.txt"), "hello");
        writeServerFile(m_server, QStringLiteral("pub/a.txt"), "a");
        ASSERT_TRUE(QDir(m_server.rootPath()).mkpath(QStringLiteral("pub/sub")));
    }

    // The ASSERT leaves only this helper, not the test that called it. After a failed connect the
    // test goes on with a disconnected session, so the first reported failure is the one to read.
    void connectToServer()
    {
        QCoro::waitFor(
            m_session.connect(siteFor(m_server, QStringLiteral("A")), m_server.password()));
        ASSERT_TRUE(m_session.isConnected()) << m_session.errorText().toStdString();
    }

    // Returns a copy, so the entry stays usable after the operation it is passed to has replaced
    // the listing. A missing name records a failure and yields a default entry, because ASSERT
    // macros cannot be used in a function that returns a value.
    RemoteEntry entryNamed(const QString &name) const
    {
        for (const RemoteEntry &entry : m_session.entries())
            if (entry.name == name)
                return entry;
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }

    // The order of these members matters. The session is built on the transfer manager and the log
    // on the session, and destruction runs backwards: log, session, transfers, and the server
    // last.
    FtpServerProcess m_server {GetParam()};
    TransferManager m_transfers;
    SessionManager m_session {m_transfers};
    NotificationLog m_log {m_session};
};

TEST_P(SessionManagerTest, StartsDisconnectedAndOperationsWithoutAClientDoNothing)
{
    // These are the values a disconnect has to return to as well: the path is "/" and not empty,
    // and the site and the error are absent.
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/"));
    EXPECT_TRUE(m_session.entries().isEmpty());
    EXPECT_FALSE(m_session.isLoading());
    EXPECT_EQ(m_session.error(), std::nullopt);
    EXPECT_EQ(m_session.currentSite(), std::nullopt);

    // Built by hand, since without a connection there is no listing to take an entry from.
    const RemoteEntry directory {QStringLiteral("pub"), RemoteEntry::Kind::directory, {}, {}};
    // Each task has to finish although there is no connection to work on; one that stayed
    // suspended would block waitFor.
    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub")));
    QCoro::waitFor(m_session.refresh());
    QCoro::waitFor(m_session.open(directory));
    QCoro::waitFor(m_session.remove(directory));
    QCoro::waitFor(m_session.rename(directory, QStringLiteral("x")));
    m_session.clearError();
    m_session.disconnect();
    // Lets queued work run first, so that a notification sent late would still be in the log
    // checked below.
    runPostedJobs();

    // An empty log also rules out an error: acting without a connection is silent, and so is
    // clearing an error that is not set.
    EXPECT_EQ(m_log.take(), Log {});
    EXPECT_TRUE(serverHas(m_server, QStringLiteral("pub")));
}

TEST_P(SessionManagerTest, ASuccessfulConnectNotifiesInOrderAndListsTheRoot)
{
    const Site site = siteFor(m_server, QStringLiteral("A"));
    QCoro::waitFor(m_session.connect(site, m_server.password()));

    // The two isLoading entries are its rise and its fall, with everything else in between.
    // currentPath is absent because it was "/" before and is "/" after, and unchanged values are
    // not announced.
    EXPECT_EQ(m_log.take(),
        (Log {QStringLiteral("isLoading"), QStringLiteral("currentSite"),
            QStringLiteral("isConnected"), QStringLiteral("entries"),
            QStringLiteral("isLoading")}));
    EXPECT_TRUE(m_session.isConnected());
    EXPECT_FALSE(m_session.isLoading());
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/"));
    EXPECT_EQ(m_session.currentSite(), site);
    EXPECT_EQ(m_session.error(), std::nullopt);
    EXPECT_EQ(namesOf(m_session.entries()),
        (Names {QStringLiteral("readme.txt"), QStringLiteral("pub")}));
    EXPECT_EQ(entryNamed(QStringLiteral("pub")).kind, RemoteEntry::Kind::directory);
    // The five bytes of "hello" written in SetUp.
    EXPECT_EQ(entryNamed(QStringLiteral("readme.txt")).size, 5);
}

// When the site changes, the path and the entries still belong to the old connection. A view has
// to cope with that mix until the later notifications arrive.
TEST_P(SessionManagerTest, ConnectingAgainKeepsTheOldListingUntilTheNewOneArrives)
{
    connectToServer();
    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub")));
    const QList<RemoteEntry> listing = m_session.entries();
    // Drops what the first connect and the navigation logged.
    m_log.take();

    // Read when the new site is announced: the engine works on its own thread, so the whole
    // connect may already have finished by the time connect() hands back its task.
    const Site second = siteFor(m_server, QStringLiteral("second"));
    // The handler checks just the first announcement. The flag also proves it ran at all, since
    // expectations in a handler that is never called cannot fail.
    bool seen = false;
    // Declared after the locals the lambda captures, so it is destroyed before them and ends the
    // connection. The session is a fixture member and outlives them all.
    QObject context;
    QObject::connect(&m_session, &SessionManager::currentSiteChanged, &context, [&] {
        if (seen)
            return;
        seen = true;
        EXPECT_EQ(m_session.currentSite(), second);
        EXPECT_TRUE(m_session.isConnected());
        EXPECT_TRUE(m_session.isLoading());
        EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));
        EXPECT_EQ(m_session.entries(), listing);
    });
    QCoro::waitFor(m_session.connect(second, m_server.password()));
    EXPECT_TRUE(seen);
    // isConnected is missing because it stays true across the switch. currentPath is present this
    // time, as it goes from "/pub" back to "/".
    EXPECT_EQ(m_log.take(),
        (Log {QStringLiteral("isLoading"), QStringLiteral("currentSite"),
            QStringLiteral("currentPath"), QStringLiteral("entries"),
            QStringLiteral("isLoading")}));
    EXPECT_EQ(namesOf(m_session.entries()),
        (Names {QStringLiteral("readme.txt"), QStringLiteral("pub")}));
}

// A connect replaces the current connection only once it has logged in: a failed one changes
// nothing but the error, whether a connection was up or not.
TEST_P(SessionManagerTest, AFailedLoginLeavesTheCurrentConnectionAsItWas)
{
    // The order of the two passes matters: the second one leaves the session connected, and the
    // navigation after the loop needs that connection.
    for (const bool connectedBefore : {false, true}) {
        SCOPED_TRACE(connectedBefore ? "connected before" : "not connected before");
        if (connectedBefore) {
            connectToServer();
            QCoro::waitFor(m_session.navigate(QStringLiteral("/pub")));
        }
        // Taken before the attempt and compared after it. In the first pass they are no site and
        // an empty listing.
        const std::optional<Site> site = m_session.currentSite();
        const QList<RemoteEntry> listing = m_session.entries();
        m_log.take();
        QCoro::waitFor(
            m_session.connect(siteFor(m_server, QStringLiteral("B")), QStringLiteral("wrong")));
        runPostedJobs();

        // Neither isLoading nor currentSite appears, whereas a successful connect announces both.
        // Loading therefore begins only after the login, and a refused login has nothing to roll
        // back.
        EXPECT_EQ(m_log.take(), Log {QStringLiteral("error")});
        // Which site, at which address, and the engine's words for what happened.
        EXPECT_TRUE(m_session.errorText().startsWith(QStringLiteral("Could not connect to \"B\" (")
            + m_server.host() + u':' + QString::number(m_server.port())
            + QStringLiteral("): Authentication failed: 530")))
            << m_session.errorText().toStdString();
        EXPECT_EQ(m_session.errorTitle(), QStringLiteral("Could Not Connect"));
        EXPECT_EQ(m_session.isConnected(), connectedBefore);
        EXPECT_EQ(m_session.currentSite(), site);
        EXPECT_EQ(m_session.entries(), listing);
        EXPECT_FALSE(m_session.isConnecting());
        EXPECT_FALSE(m_session.isLoading());

        // Two calls, one notification: the second finds no error left to clear.
        m_session.clearError();
        m_session.clearError();
        EXPECT_EQ(m_log.take(), Log {QStringLiteral("error")});
        EXPECT_EQ(m_session.errorTitle(), QString());
    }
    // The connection kept is the session's own: browsing goes on over it.
    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub/sub")));
    // Reaching a folder not visited before needs a working connection; the kept listing alone
    // could not show it.
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub/sub"));
    EXPECT_FALSE(m_session.hasError());
}

TEST_P(SessionManagerTest, ARefusedConnectionIsReportedAsTheEngineWordsIt)
{
    // Has to stay in scope until the connect is over, as it supplies the port that refuses.
    const RefusingPort closed;
    // Only the port differs from a working site, so the failure comes from connecting and not from
    // the login.
    Site site = siteFor(m_server, QStringLiteral("closed"));
    site.port = closed.port();

    QCoro::waitFor(m_session.connect(site, m_server.password()));
    EXPECT_TRUE(m_session.errorText().contains(QStringLiteral("): Connection failed: ")))
        << m_session.errorText().toStdString();
    EXPECT_FALSE(m_session.isLoading());
}

TEST_P(SessionManagerTest, BrowsesRenamesAndDeletesInTheCurrentDirectory)
{
    connectToServer();
    m_log.take();

    // Opening a directory entry is a navigation to its name under the current path: "/" and "pub"
    // give "/pub".
    QCoro::waitFor(m_session.open(entryNamed(QStringLiteral("pub"))));
    // The path is announced before the entries, so a handler of the path change still sees the old
    // listing.
    EXPECT_EQ(m_log.take(),
        (Log {QStringLiteral("isLoading"), QStringLiteral("currentPath"), QStringLiteral("entries"),
            QStringLiteral("isLoading")}));
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));
    EXPECT_EQ(
        namesOf(m_session.entries()), (Names {QStringLiteral("a.txt"), QStringLiteral("sub")}));

    // Opening a file does nothing in the session: no loading, no new path, no error.
    QCoro::waitFor(m_session.open(entryNamed(QStringLiteral("a.txt"))));
    EXPECT_EQ(m_log.take(), Log {});

    // A refresh reloads the listing only; it leaves isLoading alone.
    writeServerFile(m_server, QStringLiteral("pub/b.txt"), "bb");
    QCoro::waitFor(m_session.refresh());
    EXPECT_EQ(m_log.take(), Log {QStringLiteral("entries")});
    EXPECT_TRUE(namesOf(m_session.entries()).contains(QStringLiteral("b.txt")));

    // Both rename paths are built from the current directory.
    QCoro::waitFor(m_session.rename(entryNamed(QStringLiteral("a.txt")), QStringLiteral("c.txt")));
    // A rename lists the folder again by itself, this time inside an isLoading pair, unlike a
    // plain refresh. The path does not change and is not announced.
    EXPECT_EQ(m_log.take(),
        (Log {
            QStringLiteral("isLoading"), QStringLiteral("entries"), QStringLiteral("isLoading")}));
    EXPECT_TRUE(serverHas(m_server, QStringLiteral("pub/c.txt")));
    EXPECT_FALSE(serverHas(m_server, QStringLiteral("pub/a.txt")));
    EXPECT_EQ(namesOf(m_session.entries()),
        (Names {QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("sub")}));

    // The same call deletes a file and then a folder. The folder "sub" was made empty and nothing
    // has been put in it, so the server agrees to remove it.
    QCoro::waitFor(m_session.remove(entryNamed(QStringLiteral("c.txt"))));
    EXPECT_FALSE(serverHas(m_server, QStringLiteral("pub/c.txt")));
    QCoro::waitFor(m_session.remove(entryNamed(QStringLiteral("sub"))));
    EXPECT_FALSE(serverHas(m_server, QStringLiteral("pub/sub")));
    // Only b.txt is left: a.txt had become c.txt, and c.txt and sub are gone. The test calls no
    // refresh, so each deletion has updated the listing itself.
    EXPECT_EQ(namesOf(m_session.entries()), Names {QStringLiteral("b.txt")});
    EXPECT_EQ(m_session.error(), std::nullopt);
    EXPECT_FALSE(m_session.isLoading());

    // A path ending in "/" gets no second separator.
    ASSERT_TRUE(QDir(m_server.rootPath()).mkpath(QStringLiteral("pub/deeper")));
    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub/")));
    // The path is kept as it was given, with its slash at the end. Opening "deeper" from there
    // must yield "/pub/deeper" and not "/pub//deeper".
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub/"));
    QCoro::waitFor(m_session.open(entryNamed(QStringLiteral("deeper"))));
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub/deeper"));
}

// A rename onto a listed name is refused before anything is sent, unless replacing was agreed.
TEST_P(SessionManagerTest, RenamingOntoAListedNameSendsNothingUnlessReplacing)
{
    // Differs from readme.txt only in case, so the test needs a case-sensitive file system under
    // the server's root; otherwise both names would mean one file.
    writeServerFile(m_server, QStringLiteral("README.txt"), "keep me");
    connectToServer();
    const RemoteEntry readme = entryNamed(QStringLiteral("readme.txt"));
    EXPECT_EQ(m_session.entryRenamingWouldReplace(readme, QStringLiteral("README.txt"))->name,
        QStringLiteral("README.txt"));
    // An entry's own name does not count as one to be replaced, and neither does a name that is
    // not listed. Both give no entry, so a caller has nothing to ask about.
    EXPECT_EQ(
        m_session.entryRenamingWouldReplace(readme, QStringLiteral("readme.txt")), std::nullopt);
    EXPECT_EQ(m_session.entryRenamingWouldReplace(readme, QStringLiteral("new.txt")), std::nullopt);

    // Without the third argument the rename is refused, and the message names the source, the
    // target and the folder.
    QCoro::waitFor(m_session.rename(readme, QStringLiteral("README.txt")));
    EXPECT_EQ(m_session.errorText(),
        QStringLiteral("Could not rename \"readme.txt\" to \"README.txt\" in /: an entry of that "
                       "name exists already."));
    // The contents tell the two files apart: "keep me" belongs to README.txt and "hello" to
    // readme.txt.
    EXPECT_EQ(readFile(m_server.rootPath() + QStringLiteral("/README.txt")), "keep me");
    EXPECT_TRUE(serverHas(m_server, QStringLiteral("readme.txt")));

    m_session.clearError();
    // Passing true as the third argument agrees to the replacement. Afterwards README.txt holds
    // "hello", so the renamed file took the place of the old one.
    QCoro::waitFor(m_session.rename(readme, QStringLiteral("README.txt"), true));
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    EXPECT_EQ(readFile(m_server.rootPath() + QStringLiteral("/README.txt")), "hello");
    EXPECT_FALSE(serverHas(m_server, QStringLiteral("readme.txt")));
}

// A link is listed as "name -> target"; what is sent back to the server is its own name.
TEST_P(SessionManagerTest, RenamesAndDeletesASymbolicLinkByItsOwnName)
{
    // The link's target is relative, and a LIST shows it just as stored. That is why the entry
    // below is expected as "link -> target.txt" with no folder in it.
    writeServerFile(m_server, QStringLiteral("links/target.txt"), "t");
    const QDir links(m_server.rootPath() + QStringLiteral("/links"));
    ASSERT_TRUE(QFile::link(QStringLiteral("target.txt"), links.filePath(QStringLiteral("link"))));
    connectToServer();
    QCoro::waitFor(m_session.navigate(QStringLiteral("/links")));
    // LIST names a link with its target, MLSD (pyftpdlib) by its own name.
    const bool machine = GetParam() == FtpServerProcess::Kind::pyftpdlib;
    const RemoteEntry link
        = entryNamed(machine ? QStringLiteral("link") : QStringLiteral("link -> target.txt"));
    // Fatal, because the rest of the test says nothing about links if the entry was not recognised
    // as one.
    ASSERT_TRUE(link.isSymbolicLink);

    QCoro::waitFor(m_session.rename(link, QStringLiteral("renamed")));
    EXPECT_EQ(m_session.error(), std::nullopt) << m_session.errorText().toStdString();
    // The link itself was renamed and still leads to target.txt. Had the listed text "link ->
    // target.txt" been sent, the server would have found no such file.
    EXPECT_EQ(QFileInfo(links.filePath(QStringLiteral("renamed"))).symLinkTarget(),
        links.filePath(QStringLiteral("target.txt")));

    QCoro::waitFor(m_session.remove(
        entryNamed(machine ? QStringLiteral("renamed") : QStringLiteral("renamed -> target.txt"))));
    EXPECT_EQ(m_session.error(), std::nullopt) << m_session.errorText().toStdString();
    EXPECT_EQ(namesOf(m_session.entries()), Names {QStringLiteral("target.txt")});
    // Deleting the link must leave the file it points to.
    EXPECT_TRUE(serverHas(m_server, QStringLiteral("links/target.txt")));
}

// pyftpdlib sends hidden names to a plain LIST, vsftpd only to LIST -a; either way the
// choice decides what is shown.
TEST_P(SessionManagerTest, HiddenNamesAreShownOnlyWhenAskedFor)
{
    // Both hidden entries, a file and a folder, exist before the connect, so the very first
    // listing already has to leave them out.
    writeServerFile(m_server, QStringLiteral(".profile"), "p");
    ASSERT_TRUE(QDir(m_server.rootPath()).mkpath(QStringLiteral(".cache")));
    connectToServer();
    EXPECT_EQ(namesOf(m_session.entries()),
        (Names {QStringLiteral("readme.txt"), QStringLiteral("pub")}));

    // The new listing may arrive before the setter returns: the engine works on its own
    // thread, and an already finished reply is taken without waiting.
    QSignalSpy listed(&m_session, &SessionManager::entriesChanged);
    // The spy above was created before this call, so a listing that arrives inside the setter is
    // counted too.
    m_session.setShowsHiddenFiles(true);
    // The count is looked at first because wait() reacts only to signals still to come. If the
    // listing had already arrived, waiting alone would run the full 20 seconds and fail.
    ASSERT_TRUE(listed.count() == 1 || listed.wait(20000));
    EXPECT_EQ(namesOf(m_session.entries()),
        (Names {QStringLiteral("readme.txt"), QStringLiteral("pub"), QStringLiteral(".profile"),
            QStringLiteral(".cache")}));

    m_session.setShowsHiddenFiles(false);
    // The spy is never reset, so the second listing brings its count to 2.
    ASSERT_TRUE(listed.count() == 2 || listed.wait(20000));
    EXPECT_EQ(namesOf(m_session.entries()),
        (Names {QStringLiteral("readme.txt"), QStringLiteral("pub")}));
}

TEST_P(SessionManagerTest, MakesFoldersAndDeletesSeveralEntries)
{
    connectToServer();
    // The space in the name checks that it reaches the server whole and is not cut at the first
    // word.
    QCoro::waitFor(m_session.makeDirectory(QStringLiteral("new folder")));
    EXPECT_TRUE(QFileInfo(m_server.rootPath() + QStringLiteral("/new folder")).isDir());
    EXPECT_TRUE(namesOf(m_session.entries()).contains(QStringLiteral("new folder")));
    EXPECT_FALSE(m_session.isLoading());

    // An existing name is refused by the server; the listing stays.
    QCoro::waitFor(m_session.makeDirectory(QStringLiteral("pub")));
    EXPECT_TRUE(m_session.hasError());
    EXPECT_FALSE(m_session.isLoading());
    // Cleared so that the next hasError check speaks only of removeAll.
    m_session.clearError();

    // Written straight to the server's disk, so the session needs a refresh before entryNamed can
    // find it.
    writeServerFile(m_server, QStringLiteral("b.txt"), "b");
    QCoro::waitFor(m_session.refresh());
    // A file and an empty folder in one call: each entry is deleted according to its own kind.
    QCoro::waitFor(m_session.removeAll(
        {entryNamed(QStringLiteral("b.txt")), entryNamed(QStringLiteral("new folder"))}));
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    EXPECT_FALSE(serverHas(m_server, QStringLiteral("b.txt")));
    EXPECT_FALSE(serverHas(m_server, QStringLiteral("new folder")));
    EXPECT_EQ(namesOf(m_session.entries()),
        (Names {QStringLiteral("readme.txt"), QStringLiteral("pub")}));

    // The first refusal stops the rest; the listing shows what is gone and what is left.
    writeServerFile(m_server, QStringLiteral("c.txt"), "c");
    writeServerFile(m_server, QStringLiteral("d.txt"), "d");
    QCoro::waitFor(m_session.refresh());
    // pub still holds a.txt and sub, so the server refuses to remove it. Its place in the middle
    // shows both sides of the rule: c.txt before it is gone, d.txt after it was never tried.
    QCoro::waitFor(m_session.removeAll({entryNamed(QStringLiteral("c.txt")),
        entryNamed(QStringLiteral("pub")), entryNamed(QStringLiteral("d.txt"))}));
    EXPECT_TRUE(m_session.hasError());
    EXPECT_FALSE(serverHas(m_server, QStringLiteral("c.txt")));
    EXPECT_TRUE(serverHas(m_server, QStringLiteral("pub")));
    EXPECT_TRUE(serverHas(m_server, QStringLiteral("d.txt")));
    // The folder is listed again even though the batch failed. Otherwise c.txt would still be
    // shown.
    EXPECT_EQ(namesOf(m_session.entries()),
        (Names {QStringLiteral("readme.txt"), QStringLiteral("pub"), QStringLiteral("d.txt")}));
    EXPECT_FALSE(m_session.isLoading());
}

TEST_P(SessionManagerTest, RefusedOperationsSayWhatWasDoneWhereAndKeepTheListing)
{
    connectToServer();
    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub")));
    const QList<RemoteEntry> listing = m_session.entries();
    m_log.take();

    // Entries the server does not have, built by hand because entryNamed would record a failure
    // for them.
    const RemoteEntry ghost {QStringLiteral("ghost.txt"), RemoteEntry::Kind::file, {}, {}};
    const RemoteEntry ghostFolder {QStringLiteral("ghosts"), RemoteEntry::Kind::directory, {}, {}};
    // Each row holds a function and not a task, since a QCoro task starts as soon as it is
    // created. This way an operation begins only when the loop reaches its row.
    const struct
    {
        std::function<QCoro::Task<>()> operation;
        QString title;
        QString doing;
    } cases[] = {
        {[&] { return m_session.navigate(QStringLiteral("/no-such-dir")); },
            QStringLiteral("Could Not Open Folder"),
            QStringLiteral("Could not open the folder /no-such-dir: ")},
        {[&] { return m_session.remove(ghost); }, QStringLiteral("Could Not Delete"),
            QStringLiteral("Could not delete the file \"ghost.txt\" in /pub: ")},
        {[&] { return m_session.remove(ghostFolder); }, QStringLiteral("Could Not Delete"),
            QStringLiteral("Could not delete the folder \"ghosts\" in /pub: ")},
        {[&] { return m_session.removeAll({ghost}); }, QStringLiteral("Could Not Delete"),
            QStringLiteral("Could not delete the file \"ghost.txt\" in /pub: ")},
        {[&] { return m_session.rename(ghost, QStringLiteral("other.txt")); },
            QStringLiteral("Could Not Rename"),
            QStringLiteral("Could not rename \"ghost.txt\" to \"other.txt\" in /pub: ")},
        {[&] { return m_session.makeDirectory(QStringLiteral("sub")); },
            QStringLiteral("Could Not Create Folder"),
            QStringLiteral("Could not create the folder \"sub\" in /pub: ")},
    };
    for (const auto &c : cases) {
        QCoro::waitFor(c.operation());
        // Taken once and kept, because taking empties the log and two checks need the same
        // content. isLoading may appear in it; only "error" is required and only "entries" is
        // ruled out.
        const Log log = m_log.take();
        EXPECT_TRUE(log.contains(QStringLiteral("error")));
        EXPECT_FALSE(log.contains(QStringLiteral("entries")));
        EXPECT_EQ(m_session.errorTitle(), c.title);
        // The server's reply follows the sentence as it came, without the engine's prefix.
        EXPECT_TRUE(m_session.errorText().startsWith(c.doing + QStringLiteral("5")))
            << m_session.errorText().toStdString();
        // The later rows rely on this too: their messages say "in /pub", which holds only if the
        // failed navigation in the first row left the path alone.
        EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));
        EXPECT_EQ(m_session.entries(), listing);
        // Clearing logs an "error" of its own, so the log is emptied afterwards. The next row's
        // "error" is then sure to come from its own operation.
        m_session.clearError();
        m_log.take();
    }
}

TEST_P(SessionManagerTest, AFailedRefreshSetsTheErrorOnly)
{
    if (GetParam() == FtpServerProcess::Kind::vsftpd)
        GTEST_SKIP() << "vsftpd lists a vanished directory as empty instead of refusing";
    connectToServer();
    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub")));
    // The folder is about to vanish, and its last good listing is expected to stay on show.
    const QList<RemoteEntry> listing = m_session.entries();
    m_log.take();

    // The current directory vanished on the server: the listing fails, nothing else moves.
    ASSERT_TRUE(
        QDir(QDir(m_server.rootPath()).filePath(QStringLiteral("pub"))).removeRecursively());
    QCoro::waitFor(m_session.refresh());
    // No isLoading here, as a refresh does not touch it, and no entries, as the failed listing
    // replaces nothing.
    EXPECT_EQ(m_log.take(), Log {QStringLiteral("error")});
    EXPECT_EQ(m_session.entries(), listing);
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));
}

TEST_P(SessionManagerTest, DisconnectClearsTheStateOnALaterTurn)
{
    connectToServer();
    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub")));
    QCoro::waitFor(m_session.navigate(QStringLiteral("/no-such-dir"))); // leaves an error
    m_log.take();
    // Created before disconnect() so that no change can slip past it.
    QSignalSpy cleared(&m_session, &SessionManager::isConnectedChanged);

    // The call returns with the old state still in place; the clearing happens in a later turn of
    // the event loop. Code that reads the state right after it still sees the old connection.
    m_session.disconnect();
    EXPECT_TRUE(m_session.isConnected());
    EXPECT_TRUE(m_session.hasCurrentSite());

    // Unlike the other waits, this one needs no check beforehand: the session was just seen
    // connected, and no event loop has run since.
    ASSERT_TRUE(cleared.wait(60000));
    // The site goes first and the entries last. There is no "error" among them, as disconnecting
    // leaves the error alone.
    EXPECT_EQ(m_log.take(),
        (Log {QStringLiteral("currentSite"), QStringLiteral("isConnected"),
            QStringLiteral("currentPath"), QStringLiteral("entries")}));
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/"));
    EXPECT_TRUE(m_session.entries().isEmpty());
    EXPECT_EQ(m_session.currentSite(), std::nullopt);
    // The error of the failed navigation outlives the connection it came from.
    EXPECT_TRUE(m_session.hasError());

    // Disconnecting again writes the same values: nobody is notified.
    m_session.disconnect();
    // Gives the second disconnect's clean-up time to run, so that the empty log means something.
    runPostedJobs();
    EXPECT_EQ(m_log.take(), Log {});
}

// A delete on server A that finishes after a connect to server B has begun must not
// write anything: neither a listing under A's path nor an early end of loading.
TEST_P(SessionManagerTest, AnOperationOvertakenByANewConnectionWritesNothing)
{
    // A second server of the same kind with its own root. Its only file, only-on-b.txt, makes it
    // clear which server a listing came from.
    FtpServerProcess other(GetParam());
    ASSERT_TRUE(other.isRunning()) << other.startError().toStdString();
    writeServerFile(other, QStringLiteral("only-on-b.txt"), "b");
    writeServerFile(m_server, QStringLiteral("pub/doomed.txt"), "d");
    connectToServer();
    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub")));
    m_log.take();

    // Until B has logged in, A stays current and its delete may still list A's folder.
    QList<QPair<QString, Names>> listings;
    // Records the site and path along with the names at the moment of each change, for example
    // "A/pub" or "B/". A's names shown under B would stand out even if a later listing corrected
    // them.
    QObject::connect(&m_session, &SessionManager::entriesChanged, &m_session, [&] {
        listings.append({m_session.currentSite()->name + m_session.currentPath(),
            namesOf(m_session.entries())});
    });
    // QCoro tasks start at once, so the delete is already under way when the connect begins.
    // Neither is awaited until both are running.
    auto deletion = m_session.remove(entryNamed(QStringLiteral("doomed.txt")));
    const Site siteB = siteFor(other, QStringLiteral("B"));
    auto connection = m_session.connect(siteB, other.password());
    QCoro::waitFor(deletion);
    QCoro::waitFor(connection);

    // Being overtaken stops the operation from writing to the session, not the command already
    // sent: the file is gone on server A.
    EXPECT_FALSE(serverHas(m_server, QStringLiteral("pub/doomed.txt")));
    // Fatal, because last() must not be called on an empty list.
    ASSERT_FALSE(listings.isEmpty());
    EXPECT_EQ(listings.last(),
        (QPair<QString, Names> {QStringLiteral("B/"), Names {QStringLiteral("only-on-b.txt")}}));
    // Whether A's folder is listed once more depends on timing, so earlier listings are allowed
    // but not required. Each one must be A's folder without doomed.txt.
    for (const auto &listing : std::as_const(listings)) {
        if (listing != listings.last()) {
            EXPECT_EQ(listing,
                (QPair<QString, Names> {QStringLiteral("A/pub"),
                    Names {QStringLiteral("a.txt"), QStringLiteral("sub")}}));
        }
    }
    EXPECT_EQ(m_session.currentSite(), siteB);
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/"));
    EXPECT_FALSE(m_session.isLoading());
    EXPECT_FALSE(m_session.hasError());
}

// The clean-up of a failed connect to X must not end a connect to Y begun before the
// clean-up ran.
TEST_P(SessionManagerTest, TheCleanUpOfAFailedConnectLeavesALaterConnectionAlone)
{
    const RefusingPort closed;
    Site unreachable = siteFor(m_server, QStringLiteral("X"));
    unreachable.port = closed.port();
    const Site reachable = siteFor(m_server, QStringLiteral("Y"));

    // Empty until the handler starts the second connect. It keeps that task here so the test can
    // await it after the first has ended.
    std::optional<QCoro::Task<>> second;
    // Starts the connect to Y from inside the announcement of X's error, that is, while the first
    // connect has not yet ended. The test on second makes it happen once, and hasError() skips a
    // notification that merely clears the error.
    QObject::connect(&m_session, &SessionManager::errorChanged, &m_session, [&] {
        if (!second && m_session.hasError())
            second = m_session.connect(reachable, m_server.password());
    });
    QCoro::waitFor(m_session.connect(unreachable, m_server.password()));
    // Checked before it is dereferenced: without a value the handler never ran and there is no
    // second connect to wait for.
    ASSERT_TRUE(second.has_value());
    QCoro::waitFor(*second);
    // Runs whatever the failed connect still has queued. Checking earlier could miss a clean-up
    // that ends Y's connection late.
    runPostedJobs();

    EXPECT_TRUE(m_session.isConnected());
    EXPECT_EQ(m_session.currentSite(), reachable);
    EXPECT_EQ(namesOf(m_session.entries()),
        (Names {QStringLiteral("readme.txt"), QStringLiteral("pub")}));
    EXPECT_FALSE(m_session.hasError());
    // The connection is still the session's own: browsing works on it.
    QCoro::waitFor(m_session.navigate(QStringLiteral("/pub")));
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));
}

// A disconnect that overtakes a running navigation ends with nothing loading.
TEST_P(SessionManagerTest, AnOperationOvertakenByADisconnectClearsLoading)
{
    connectToServer();
    // Left running on purpose, so that the disconnect arrives in the middle of it.
    auto navigation = m_session.navigate(QStringLiteral("/pub"));
    m_session.disconnect();
    // The overtaken task must still come to an end, or whoever awaits it would hang.
    QCoro::waitFor(navigation);
    runPostedJobs();
    QSignalSpy cleared(&m_session, &SessionManager::isConnectedChanged);
    // The disconnect may be complete before the spy exists, so the state is tested first and the
    // wait is used only if it is still connected.
    ASSERT_TRUE(!m_session.isConnected() || cleared.wait(60000));

    EXPECT_FALSE(m_session.isLoading());
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_TRUE(m_session.entries().isEmpty());
    // "/" and not "/pub": the overtaken navigation must not write its path after the clean-up.
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/"));
}

// Runs each test above once per server. The function supplies the last part of the test name, such
// as "/vsftpd", so a failure shows which server it belongs to.
INSTANTIATE_TEST_SUITE_P(Servers, SessionManagerTest,
    testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
    [](const testing::TestParamInfo<FtpServerProcess::Kind> &info) {
        return info.param == FtpServerProcess::Kind::vsftpd ? "vsftpd" : "pyftpdlib";
    });

} // namespace
