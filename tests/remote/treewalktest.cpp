// A walk whose folders are listed out of order and several at once ends exactly as one that
// lists them one after another: the same tree, the same folders reported in the same order,
// the same error.
#include <algorithm>
#include <random>

#include <QHash>
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include "remote/ftperror.h"
#include "remote/remotetree.h"
#include "remote/treewalk.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

namespace {

RemoteEntry folder(const QString &name)
{
    return {name, RemoteEntry::Kind::directory};
}

// The size is optional in the entry, so a caller that doesn't care still gets 1, and describe()
// keeps its "-1" for entries whose size was never set, such as those made by link().
RemoteEntry file(const QString &name, qint64 size = 1)
{
    RemoteEntry entry {name, RemoteEntry::Kind::file};
    entry.size = size;
    return entry;
}

RemoteEntry link(const QString &name)
{
    // The kind stays file, so the flag alone tells a link from an ordinary file.
    RemoteEntry entry {name, RemoteEntry::Kind::file};
    entry.isSymbolicLink = true;
    return entry;
}

/// Listings by folder path; a folder missing here fails its listing.
using Served = QHash<QString, QList<RemoteEntry>>;

QList<RemoteEntry> listingOf(const Served &served, const QString &path)
{
    // QHash::value() would answer an unknown path with an empty list, and a missing folder would
    // then pass for an empty one. "/r/empty" is served with no entries and must succeed, while a
    // path with no key must fail.
    if (!served.contains(path))
        throw FTPError::serverError(u"550 "_s + path + u": No such folder"_s);
    return served.value(path);
}

// One walk flattened to text, so that two walks can be compared and a mismatch prints readably.
// After a failure the tree stays empty, but the folders reported up to then are kept.
struct Outcome
{
    QStringList reported;
    QStringList tree;
    QString error;

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// Nothing is sorted here: the lines follow the order of the tree's own lists, so a walk that
// collects the same entries in another order gives a different text.
void describe(const RemoteTree &tree, QStringList &into)
{
    into.append(u"folders "_s + tree.folders.join(u','));
    QStringList files;
    for (const RemoteTree::File &f : tree.files)
        files.append(f.relativePath + u'=' + QString::number(f.size.value_or(-1)));
    into.append(u"files "_s + files.join(u','));
    for (const RemoteTree::Left &left : tree.symbolicLinks)
        into.append(u"link "_s + left.folder + u'|' + left.name);
    for (const RemoteTree::Left &left : tree.refusedNames)
        into.append(u"refused "_s + left.folder + u'|' + left.name);
}

// The walk is a callable that takes the folder callback and returns the finished tree. Only
// FTPError becomes part of the outcome; another exception escapes and fails the test.
template<typename Walk> Outcome outcomeOf(Walk walk)
{
    Outcome outcome;
    try {
        describe(walk([&outcome](const RemoteTree &found) { describe(found, outcome.reported); }),
            outcome.tree);
    } catch (const FTPError &error) {
        outcome.error = error.errorDescription();
    }
    return outcome;
}

/// Takes every folder it may list at once and lets their listings arrive in the order
/// @p pick chooses among those outstanding.
RemoteTree walkOutOfOrder(const Served &served, const TreeLimits &limits,
    const std::function<void(const RemoteTree &)> &onFolder, std::mt19937 &random)
{
    TreeWalk walk(u"/r"_s, limits, onFolder);
    QList<TreeWalk::Listing> outstanding;
    while (!walk.isDone()) {
        // Takes all the walk will give before answering anything, so that as many listings as
        // possible are outstanding and can arrive out of order.
        while (walk.foldersToList() > 0)
            outstanding.append(walk.takeFolderToList());
        EXPECT_FALSE(outstanding.isEmpty()) << "the walk waits on nothing";
        // Without this return the distribution below would get the range 0 to -1, which is
        // undefined.
        if (outstanding.isEmpty())
            return {};
        // Both bounds are inclusive: with three listings outstanding the index is 0, 1 or 2.
        const qsizetype chosen
            = std::uniform_int_distribution<qsizetype>(0, outstanding.size() - 1)(random);
        const TreeWalk::Listing arrived = outstanding.takeAt(chosen);
        try {
            walk.setListed(arrived.id, listingOf(served, arrived.path));
        } catch (const FTPError &) {
            // A failure is handed to the walk like any other arrival, so the walk decides when it
            // comes out. std::current_exception() gives the error only while the handler is
            // running.
            walk.setFailed(arrived.id, std::current_exception());
        }
        walk.takeInArrived();
    }
    return walk.takeTree();
}

struct WalkCase
{
    // Becomes the last part of the test's name, so it may hold only letters and digits.
    const char *name;
    Served served;
    TreeLimits limits;
    /// The error the walk ends with; empty for none.
    QString error;
};

class OutOfOrderWalk : public testing::TestWithParam<WalkCase>
{
};

TEST_P(OutOfOrderWalk, EndsAsTheWalkOneFolderAtATime)
{
    const WalkCase &c = GetParam();
    const Outcome inTurn = outcomeOf([&](const auto &onFolder) {
        return walkRemoteTree(
            u"/r"_s, c.limits, [&](const QString &path) { return listingOf(c.served, path); },
            onFolder);
    });
    // Pins the reference itself, since two walks that were wrong in the same way would still
    // agree.
    EXPECT_EQ(inTurn.error, c.error);
    // Fixed seeds repeat the same arrival orders on each run, and the trace names the seed that
    // failed.
    for (unsigned seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const Outcome outOfOrder = outcomeOf([&](const auto &onFolder) {
            return walkOutOfOrder(c.served, c.limits, onFolder, random);
        });
        EXPECT_EQ(outOfOrder.error, inTurn.error);
        EXPECT_EQ(outOfOrder.tree, inTurn.tree);
        EXPECT_EQ(outOfOrder.reported, inTurn.reported);
    }
}

// Names that would lead out of the folder, a link, an empty folder and a chain three levels deep.
// Nothing is served for ".." or "../../etc", so a walk that entered them would end with an error.
Served hostileTree()
{
    return {
        {u"/r"_s,
            {folder(u".."_s), file(u"../x"_s), file(u"a/b"_s), link(u"loop -> ."_s),
                file(u"top"_s, 3), folder(u"img"_s), folder(u"empty"_s), folder(u"deep"_s)}},
        {u"/r/img"_s, {file(u"logo.png"_s, 5), folder(u"../../etc"_s), folder(u"icons"_s)}},
        {u"/r/img/icons"_s, {file(u"a.svg"_s), file(u"b.svg"_s)}},
        {u"/r/empty"_s, {}},
        {u"/r/deep"_s, {folder(u"d1"_s)}},
        {u"/r/deep/d1"_s, {folder(u"d2"_s), file(u"f"_s)}},
        {u"/r/deep/d1/d2"_s, {file(u"g"_s)}},
    };
}

// Eight sibling folders can be outstanding at once. Entries add up to 8 in the root plus 4 under
// each folder (a, b, in and c), 40 in all.
Served wideTree()
{
    Served served {{u"/r"_s, {}}};
    for (int i = 0; i < 8; ++i) {
        const QString name = u"f"_s + QString::number(i);
        served[u"/r"_s].append(folder(name));
        served[u"/r/"_s + name] = {file(u"a"_s), file(u"b"_s), folder(u"in"_s)};
        served[u"/r/"_s + name + u"/in"_s] = {file(u"c"_s)};
    }
    return served;
}

Served withMissingFolder()
{
    Served served = wideTree();
    // "/r/f5" still lists "in", so the walk asks for a folder that listingOf() refuses.
    served.remove(u"/r/f5/in"_s);
    return served;
}

// Empty limits take the defaults. With 2 levels, "/r/deep/d1" is still allowed and "d2" on the
// third is too deep; with 20 entries, the wide tree's 40 are too many.
INSTANTIATE_TEST_SUITE_P(Cases, OutOfOrderWalk,
    testing::Values(WalkCase {"Hostile", hostileTree(), {}, {}},
        WalkCase {"TooDeep", hostileTree(), TreeLimits {2, 1000},
            u"Transfer failed: The folder is nested more than 2 levels deep"_s},
        WalkCase {"Wide", wideTree(), {}, {}},
        WalkCase {"TooManyEntries", wideTree(), TreeLimits {64, 20},
            u"Transfer failed: The folder holds more than 20 entries"_s},
        WalkCase {"AFolderFails", withMissingFolder(), {},
            u"Server error: 550 /r/f5/in: No such folder"_s}),
    [](const testing::TestParamInfo<WalkCase> &info) { return std::string(info.param.name); });

} // namespace
