// Walking a remote tree: names that are not one segment, links, and trees without an end.
#include <QByteArray>
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "remote/remotetree.h"
#include "support/ftpfuturewait.h"
#include "support/ftpscriptedclient.h"
#include "support/qtprinters.h"
#include "support/scriptedexchange.h"
#include "support/scriptedtreeserver.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

// What one walk left behind, on both the client's and the server's side. The tree stays empty when
// the walk failed, so tests check the error before they look at it.
struct WalkOutcome
{
    RemoteTree tree;
    QString error;
    QList<QByteArray> commands;
};

// Runs a single walk against a scripted server that serves the given tree. The outcome is filled
// inside the client callback, while the commands come from the exchange's return value once it is
// over, so both sides are complete when this returns.
WalkOutcome walk(const ScriptedTree &served, const QString &root, TreeLimits limits = {})
{
    WalkOutcome outcome;
    outcome.commands = scriptedExchange(
        [&served](ScriptedFtpConnection &connection) { serveScriptedTree(connection, served); },
        [&](FTPClient &client) {
            QFuture<RemoteTree> future = client.walkTree(root, limits);
            outcome.error = descriptionOf(ftpErrorOf(future));
            // A failed walk has no tree to give, so the result is taken only when the error text
            // is the one that stands for success.
            if (outcome.error == u"(no error)")
                outcome.tree = future.result();
        });
    return outcome;
}

// Gives each file as "path=size". A size the walk could not read shows as -1, which keeps it apart
// from a real size of 0.
QStringList filePaths(const RemoteTree &tree)
{
    QStringList paths;
    for (const RemoteTree::File &file : tree.files)
        paths.append(file.relativePath + u'=' + QString::number(file.size.value_or(-1)));
    return paths;
}

// Gives each entry as "folder|name". The folder is empty for entries directly in the walked
// folder, so "|a/b" was found at the top and "img|../../etc" one level down.
QStringList leftPaths(const QList<RemoteTree::Left> &left)
{
    QStringList paths;
    for (const RemoteTree::Left &item : left)
        paths.append(item.folder + u'|' + item.name);
    return paths;
}

// Keeps the CWD commands in the order they were sent, which shows which folders the walk entered
// and when.
QList<QByteArray> changesOfDirectory(const QList<QByteArray> &commands)
{
    QList<QByteArray> changes;
    for (const QByteArray &command : commands)
        if (command.startsWith("CWD "))
            changes.append(command);
    return changes;
}

TEST(RemoteTreeWalk, TakesOnlySingleSegmentNamesAndNeverFollowsLinks)
{
    ScriptedTree served;
    // The name with a NUL is built with an explicit length of 8 (3 + 1 + 4 bytes), because a plain
    // literal would end at the NUL and become the valid name "nul".
    served.listings["/site"] = unixLine('d', "..") + unixLine('-', "../x", 3)
        + unixLine('-', "a/b", 3) + unixLine('-', QByteArray("nul\0name", 8), 3)
        + unixLine('l', "loop -> .") + unixLine('l', "up -> ../..")
        + unixLine('-', "index.html", 11) + unixLine('d', "img") + unixLine('d', "empty")
        + unixLine('d', "sp ace");
    served.listings["/site/img"] = unixLine('-', "logo.png", 5) + unixLine('d', "../../etc");
    served.listings["/site/empty"] = "";
    served.listings["/site/sp ace"] = unixLine('-', "ü.txt", 2);

    const WalkOutcome outcome = walk(served, QStringLiteral("/site"));

    ASSERT_EQ(outcome.error, u"(no error)");
    EXPECT_EQ(outcome.tree.folders, QStringList({u"img"_s, u"empty"_s, u"sp ace"_s}));
    EXPECT_EQ(filePaths(outcome.tree),
        QStringList({u"index.html=11"_s, u"img/logo.png=5"_s, u"sp ace/ü.txt=2"_s}));
    // The name of a link keeps the whole listed text, arrow and target included.
    EXPECT_EQ(
        leftPaths(outcome.tree.symbolicLinks), QStringList({u"|loop -> ."_s, u"|up -> ../.."_s}));
    // The listed ".." is missing here and from the folders: it is dropped silently, while the
    // other names that are not one segment are reported.
    EXPECT_EQ(leftPaths(outcome.tree.refusedNames),
        QStringList({u"|../x"_s, u"|a/b"_s, u"|nul"_s + QChar(0) + u"name"_s, u"img|../../etc"_s}));
    // The stored name keeps its NUL, as the list above shows, but the text meant for display must
    // not contain it.
    for (const RemoteTree::Left &refused : outcome.tree.refusedNames)
        EXPECT_EQ(refused.shownPath().indexOf(QChar(0)), -1) << "shown with its NUL";
    EXPECT_EQ(outcome.tree.refusedNames[2].problem, NameSegmentProblem::containsNul);
    EXPECT_EQ(outcome.tree.refusedNames[0].problem, NameSegmentProblem::containsSlash);
    // Only the folders found are entered, the walked one first, in listing order.
    EXPECT_EQ(changesOfDirectory(outcome.commands),
        QList<QByteArray>({"CWD /site", "CWD /site/img", "CWD /site/empty", "CWD /site/sp ace"}));
    // 11 + 5 + 2 bytes from the three files taken; the refused names, listed with 3 bytes each,
    // add nothing.
    EXPECT_EQ(outcome.tree.totalBytes(), 18);
}

TEST(RemoteTreeWalk, ListsHiddenNames)
{
    ScriptedTree served;
    served.listings["/"] = unixLine('-', ".htaccess", 4);
    const WalkOutcome outcome = walk(served, QStringLiteral("/"));
    ASSERT_EQ(outcome.error, u"(no error)");
    EXPECT_EQ(filePaths(outcome.tree), QStringList({u".htaccess=4"_s}));
    // A plain LIST may leave out names that start with a dot, so the walk has to ask for them.
    EXPECT_TRUE(outcome.commands.contains("LIST -a"));
}

// Where FEAT offers MLST the walk reads MLSD, and hostile facts change nothing of the rules:
// names that are not one segment are refused, links are left, unreadable facts left out.
TEST(RemoteTreeWalk, MachineListingsKeepTheRulesWhateverTheFacts)
{
    ScriptedTree served;
    served.features = " MLST type*;size*;modify*;unix.mode;\r\n SIZE\r\n";
    // Accepts the choice of facts and turns down whatever other command is passed here, so the
    // walk must manage without it.
    served.otherCommand = [](const QByteArray &command) -> QByteArray {
        return command.startsWith("OPTS MLST ") ? "200 MLST OPTS" : "502 Not here";
    };
    // The _ba suffix covers the whole joined literal and takes its length, so the NUL inside one
    // name does not cut the listing short. One space ends the facts, so the three before "spaced"
    // leave a name with two leading spaces.
    served.listings["/site"] = "type=cdir;modify=20240307143005; /site\r\n"
                               "type=pdir; ..\r\n"
                               "type=file;size=5;unix.mode=0644; ../../etc/passwd\r\n"
                               "type=dir; a/b\r\n"
                               "type=file;size=3; nul\0name\r\n"
                               "size=10; untyped\r\n"
                               "type=file;size=99999999999999999999999; huge\r\n"
                               "type=file;size=-3; negative\r\n"
                               "type=file;size=1;type=dir;size=2; twice\r\n"
                               "type=OS.unix=slink:/etc; etc\r\n"
                               "type=dir;modify=20240307143005;   spaced\r\n"
                               "broken line without facts\r\n"_ba;
    // With two type facts on one line the later one counts: "twice" is first a file, then a
    // folder, so the walk enters it and needs a listing for it.
    served.listings["/site/twice"] = "";
    served.listings["/site/  spaced"] = "type=file;size=4;modify=20240307143005; inner\r\n";

    const WalkOutcome outcome = walk(served, QStringLiteral("/site"));

    ASSERT_EQ(outcome.error, u"(no error)") << outcome.commands.join(", ").toStdString();
    // A star in the MLST feature line marks a fact the server sends by default. unix.mode has
    // none, so the client must request it.
    EXPECT_TRUE(outcome.commands.contains("OPTS MLST type;size;modify;unix.mode;"));
    EXPECT_FALSE(outcome.commands.contains("LIST") || outcome.commands.contains("LIST -a"));
    EXPECT_EQ(outcome.tree.folders, QStringList({u"twice"_s, u"  spaced"_s}));
    // An entry without a type counts as a file. A size beyond 64 bits or below zero is left out,
    // hence -1, but the file itself stays. The line without facts yields no entry at all.
    EXPECT_EQ(filePaths(outcome.tree),
        QStringList({u"untyped=10"_s, u"huge=-1"_s, u"negative=-1"_s, u"  spaced/inner=4"_s}));
    EXPECT_EQ(leftPaths(outcome.tree.symbolicLinks), QStringList({u"|etc"_s}));
    EXPECT_EQ(leftPaths(outcome.tree.refusedNames),
        QStringList({u"|../../etc/passwd"_s, u"|a/b"_s, u"|nul"_s + QChar(0) + u"name"_s}));
    // Guards the index below: the fourth file is "inner", whose modify fact is given to the
    // second.
    ASSERT_EQ(outcome.tree.files.size(), 4);
    EXPECT_TRUE(outcome.tree.files[3].modifiedIsExact);
    EXPECT_EQ(changesOfDirectory(outcome.commands),
        QList<QByteArray>({"CWD /site", "CWD /site/twice", "CWD /site/  spaced"}));
}

// One way a server can keep a walk going, with the limits that must stop it and the number of CWD
// commands sent by then.
struct EndlessCase
{
    // Becomes part of the test's name, so it may not hold spaces or punctuation.
    const char *name;
    TreeLimits limits;
    QByteArray listing;
    const char *error;
    qsizetype changesOfDirectory;
};

class EndlessTree : public testing::TestWithParam<EndlessCase>
{
};

// A server that lists a folder inside every folder, as a link loop followed by the server
// would, or ever more entries: the walk ends with a clear error, not with the memory.
TEST_P(EndlessTree, EndsWithAClearError)
{
    ScriptedTree served;
    // The path is ignored, so each folder asked for here shows the same entries, and the tree has
    // no end. The reference stays valid because the parameter outlives the test body.
    served.moreListings = [&listing = GetParam().listing](const QByteArray &) { return listing; };
    const WalkOutcome outcome = walk(served, QStringLiteral("/loop"), GetParam().limits);
    EXPECT_EQ(outcome.error, QString::fromUtf8(GetParam().error));
    EXPECT_EQ(changesOfDirectory(outcome.commands).size(), GetParam().changesOfDirectory);
}

// Deep: /loop and the 64 levels below it are entered, which makes 65 changes of directory, and the
// folder found in the last one is a level too many. Wide: each folder adds 3 entries, so the count
// runs 3, 6, 9, 12 and passes 10 in the fourth folder.
INSTANTIATE_TEST_SUITE_P(Cases, EndlessTree,
    testing::Values(EndlessCase {"deep", TreeLimits {}, unixLine('d', "again"),
                        "Transfer failed: The folder is nested more than 64 levels deep", 65},
        EndlessCase {"wide", TreeLimits {64, 10},
            unixLine('d', "a") + unixLine('d', "b") + unixLine('-', "c"),
            "Transfer failed: The folder holds more than 10 entries", 4}),
    [](const testing::TestParamInfo<EndlessCase> &info) { return info.param.name; });

TEST(RemoteTreeWalk, AFolderThatCannotBeEnteredFailsTheWalk)
{
    // Nothing is served, so the first CWD is refused, and the server's own reply must reach the
    // caller.
    ScriptedTree served;
    const WalkOutcome outcome = walk(served, QStringLiteral("/missing"));
    EXPECT_EQ(outcome.error, u"Server error: 550 No such folder");
}

TEST(RemoteTreeWalk, JoinsPathsWithOneSlash)
{
    EXPECT_EQ(joinedRemotePath(QStringLiteral("/"), QStringLiteral("a/b")), u"/a/b");
    EXPECT_EQ(joinedRemotePath(QStringLiteral("/pub"), QStringLiteral("a")), u"/pub/a");
    EXPECT_EQ(joinedRemotePath(QStringLiteral("/pub/"), QStringLiteral("a")), u"/pub/a");
    // An empty relative path gives the folder itself, without a slash added at its end.
    EXPECT_EQ(joinedRemotePath(QStringLiteral("/pub"), QString()), u"/pub");
}

TEST(NameSegment, RefusesEveryNameThatIsNotOneSegment)
{
    // Only a whole name of one or two dots is a dot name: "..." is ordinary, and "../x" is refused
    // for its slash. A backslash does not separate remote paths. A line break matters because
    // commands end with CR LF, so "a\r\nDELE b" sent as a name would become a second command.
    const QList<std::pair<QString, NameSegmentProblem>> cases = {
        {QStringLiteral("plain.txt"), NameSegmentProblem::none},
        {QStringLiteral(".hidden"), NameSegmentProblem::none},
        {QStringLiteral("..."), NameSegmentProblem::none},
        {QStringLiteral("a\\b"), NameSegmentProblem::none},
        {QString(), NameSegmentProblem::empty},
        {QStringLiteral("."), NameSegmentProblem::dotName},
        {QStringLiteral(".."), NameSegmentProblem::dotName},
        {QStringLiteral("/"), NameSegmentProblem::containsSlash},
        {QStringLiteral("../x"), NameSegmentProblem::containsSlash},
        {QStringLiteral("a/"), NameSegmentProblem::containsSlash},
        {QStringLiteral("a") + QChar(0), NameSegmentProblem::containsNul},
        {QStringLiteral("a\r\nDELE b"), NameSegmentProblem::containsLineBreak},
    };
    for (const auto &[name, problem] : cases)
        EXPECT_EQ(nameSegmentProblem(name), problem) << name.toStdString();
}

} // namespace
