/*
 * Checks how a link's name on the server is told apart from the target that a listing appended to
 * it. Entries are made by hand with two flags, one for being a link and one for a name that
 * includes the target. The second test sends such entries through walkRemoteTree to show that the
 * flags are still there afterwards.
 */
#include <gtest/gtest.h>

#include "remote/remoteentry.h"
#include "remote/remotetree.h"

using Orvanta::RemoteEntry;
using Orvanta::RemoteTree;

namespace {

RemoteEntry entry(const QString &name, bool isLink, bool carriesTarget)
{
    RemoteEntry made {name, RemoteEntry::Kind::file};
    made.isSymbolicLink = isLink;
    made.nameCarriesLinkTarget = carriesTarget;
    return made;
}

// Only an FTP listing's link name ends in its target; a name the server gives exactly keeps
// every arrow it holds.
TEST(RemoteEntry, TheNameOnTheServerLosesTheTargetOnlyWhereTheListingAddedIt)
{
    // The cut is made at the first arrow, so "link -> a -> b" gives "link". Without the second
    // flag the arrow belongs to the name.
    const struct
    {
        const char *what;
        RemoteEntry entry;
        QString expected;
    } cases[] = {
        {"a listed link", entry(QStringLiteral("link -> target"), true, true),
            QStringLiteral("link")},
        {"a listed link whose target holds an arrow",
            entry(QStringLiteral("link -> a -> b"), true, true), QStringLiteral("link")},
        {"an exact link name with an arrow", entry(QStringLiteral("a -> b"), true, false),
            QStringLiteral("a -> b")},
        {"a file with an arrow", entry(QStringLiteral("a -> b"), false, false),
            QStringLiteral("a -> b")},
    };
    for (const auto &test : cases)
        EXPECT_EQ(test.entry.nameOnServer(), test.expected) << test.what;
}

TEST(RemoteEntry, AWalkKeepsTellingTheTwoKindsOfLinkNamesApart)
{
    // The callback returns the same two links for whatever path it is asked.
    const RemoteTree tree
        = Orvanta::walkRemoteTree(QStringLiteral("/top"), {}, [](const QString &) {
              return QList<RemoteEntry> {entry(QStringLiteral("listed -> there"), true, true),
                  entry(QStringLiteral("exact -> name"), true, false)};
          });
    ASSERT_EQ(tree.symbolicLinks.size(), 2);
    EXPECT_EQ(tree.symbolicLinks[0].nameOnServer(), QStringLiteral("listed"));
    EXPECT_EQ(tree.symbolicLinks[1].nameOnServer(), QStringLiteral("exact -> name"));
    // The shown path is relative to the walked folder, so /top does not appear in it.
    EXPECT_EQ(tree.symbolicLinks[1].shownPath(), QStringLiteral("exact -> name"));
}

} // namespace
