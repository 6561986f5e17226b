// How two files' sizes, times and contents decide, with exact times, with times to the
// minute and with times to the day.
#include <QTimeZone>

#include <gtest/gtest.h>

#include "sync/syncplan.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

namespace {

/// How precisely the server gave a remote file's time.
enum class Precision { second, minute, day };

// Builds the remote side's entry for one file. The precision turns into two flags: second sets the
// first, day sets the last, and minute is what remains when both are false.
RemoteTree::File remoteFile(
    const QString &path, qint64 bytes, const QDateTime &time, Precision precision)
{
    return {path, bytes, time, precision == Precision::second, precision == Precision::day};
}

// In seconds, the unit that addSecs() takes, so 15 * hour moves a time by 15 hours.
constexpr qint64 hour = 3600;

// Each row puts one a.txt on both sides and uploads, so the local file is the source and the
// remote one the destination. The remote time stays at the base and the local one moves, which
// makes the row's offset the whole difference in time.
TEST(CompareTrees, TimesAreComparedAsPreciselyAsTheServerGaveThem)
{
    // Fixed in UTC, so the zone of the machine that runs the test cannot shift it. In the rows to
    // the day this same moment plays the start of the listed day, though it is noon: their offsets
    // are counted from it.
    const QDateTime base = QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
    constexpr Precision exact = Precision::second;
    constexpr Precision toTheMinute = Precision::minute;
    constexpr Precision toTheDay = Precision::day;
    struct Case
    {
        const char *name;
        Precision precision;
        qint64 sourceBytes;
        // Negative when the destination is the newer side: -3600 puts the local time an hour
        // before the remote one.
        qint64 sourceAheadSeconds;
        qint64 destinationBytes;
        // Empty means that no item is expected and that the file is counted as unchanged.
        std::optional<SyncItem::Kind> kind;
        /// Compared by content: whether both hold the same bytes.
        std::optional<bool> sameContent = std::nullopt;
    };
    // With equal sizes and no contents, a newer source is changed and a newer destination is left
    // alone. Different sizes are changed, or a conflict once the destination is newer by more than
    // the tolerance: -30 s to the minute stays changed, -3600 s exact is a conflict. To the day,
    // the listed day's 24 h and another 24 h for the zone make 48 h, so 47 h ahead counts as the
    // same and 72 h as newer.
    const Case cases[] = {
        {"30 s newer, exact", exact, 4, 30, 4, SyncItem::Kind::changed},
        {"30 s newer, to the minute", toTheMinute, 4, 30, 4, std::nullopt},
        {"2 min newer, to the minute", toTheMinute, 4, 120, 4, SyncItem::Kind::changed},
        {"same time, other size", exact, 5, 0, 4, SyncItem::Kind::changed},
        {"destination newer, same size", exact, 4, -3600, 4, std::nullopt},
        {"destination newer, other size", exact, 4, -3600, 9, SyncItem::Kind::conflict},
        {"destination 30 s newer and other size, to the minute", toTheMinute, 4, -30, 9,
            SyncItem::Kind::changed},
        // Contents decide whether the two differ; times only which is newer.
        {"source newer, same bytes", exact, 4, 3600, 4, std::nullopt, true},
        {"same time, other bytes", exact, 4, 0, 4, SyncItem::Kind::changed, false},
        {"source newer, other bytes", exact, 4, 3600, 4, SyncItem::Kind::changed, false},
        {"destination newer, other bytes", exact, 4, -3600, 4, SyncItem::Kind::conflict, false},
        {"destination 30 s newer, other bytes, to the minute", toTheMinute, 4, -30, 4,
            SyncItem::Kind::changed, false},
        // A day is read as midnight here of the server's calendar day: the file was changed
        // during that day, give or take a day for the server's time zone.
        {"15 h after the listed day began, to the day", toTheDay, 4, 15 * hour, 4, std::nullopt},
        {"23 h before it, to the day", toTheDay, 4, -23 * hour, 4, std::nullopt},
        {"47 h after it, to the day", toTheDay, 4, 47 * hour, 4, std::nullopt},
        {"3 days newer, to the day", toTheDay, 4, 72 * hour, 4, SyncItem::Kind::changed},
        {"same day, other size, to the day", toTheDay, 5, 15 * hour, 4, SyncItem::Kind::changed},
        {"destination 2 days newer, other size, to the day", toTheDay, 4, -49 * hour, 9,
            SyncItem::Kind::conflict},
        {"same day, other bytes, to the day", toTheDay, 4, 15 * hour, 4, SyncItem::Kind::changed,
            false},
    };
    for (const Case &c : cases) {
        LocalTree local;
        local.files.append({u"a.txt"_s, c.sourceBytes, base.addSecs(c.sourceAheadSeconds)});
        RemoteTree remote;
        remote.files.append(remoteFile(u"a.txt"_s, c.destinationBytes, base, c.precision));
        // Left empty, it makes the comparison go by sizes and times. Rows that set sameContent
        // hand over a ready answer for a.txt, so nothing has to be hashed.
        std::optional<ContentComparison> contents;
        if (c.sameContent)
            contents = ContentComparison {u"HASH SHA-256"_s, {{u"a.txt"_s, *c.sameContent}}};
        const SyncPlan plan = compareTrees(local, remote, SyncDirection::upload, contents);
        // The plan has to report how coarse the remote times were, and whether contents were used,
        // even for rows that yield no item.
        EXPECT_EQ(plan.timesToTheMinute, c.precision == toTheMinute) << c.name;
        EXPECT_EQ(plan.timesToTheDay, c.precision == toTheDay) << c.name;
        EXPECT_EQ(plan.comparesContent, c.sameContent.has_value()) << c.name;
        if (c.kind) {
            // Ends the test before items[0] is read from an empty list; the rows after the failing
            // one are then not run.
            ASSERT_EQ(plan.items.size(), 1) << c.name;
            EXPECT_EQ(plan.items[0].kind, *c.kind) << c.name;
        } else {
            EXPECT_TRUE(plan.items.isEmpty()) << c.name;
            // An empty list would also fit a file that was lost on the way, so the count has to
            // show that it was compared.
            EXPECT_EQ(plan.unchanged, 1) << c.name;
        }
    }
}

// Downloading, the server's day is the source: it is newer only once the latest moment this
// side's copy could have been taken from it lies a day before the listed day began.
TEST(CompareTrees, ADayFromTheServerIsNewerOnlyBeyondItsZone)
{
    const QDateTime listed = QDateTime(QDate(2024, 3, 7), QTime(0, 0), QTimeZone::utc());
    // Seconds by which this side's copy, here the destination, is ahead of the listed midnight. A
    // day of slack decides: 23 h behind may still be a copy of the listed file, while 25 h behind
    // is too old and the file is changed.
    const std::pair<qint64, std::optional<SyncItem::Kind>> cases[] = {
        {-23 * hour, std::nullopt}, {-25 * hour, SyncItem::Kind::changed},
        {47 * hour, std::nullopt},
        {49 * hour, std::nullopt}, // this side newer and the same size: a later copy
    };
    for (const auto &[localAhead, kind] : cases) {
        LocalTree local;
        local.files.append({u"a.txt"_s, 4, listed.addSecs(localAhead)});
        RemoteTree remote;
        remote.files.append(remoteFile(u"a.txt"_s, 4, listed, Precision::day));
        const SyncPlan plan = compareTrees(local, remote, SyncDirection::download);
        // Folds the plan into one optional, so an empty plan equals an expected nullopt and
        // items[0] is read only when it exists.
        EXPECT_EQ(plan.items.isEmpty() ? std::nullopt : std::optional(plan.items[0].kind), kind)
            << localAhead;
    }
}

TEST(CompareTrees, OnlyFilesOnBothSidesThatSizesCannotTellApartAreHashed)
{
    const QDateTime time = QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
    LocalTree local;
    local.files = {{u"b/same.txt"_s, 4, time}, {u"a/unknown.txt"_s, 4, time},
        {u"longer.txt"_s, 9, time}, {u"here only.txt"_s, 4, time}};
    RemoteTree remote;
    // All times are equal, so presence and size settle the outcome. The missing size of
    // a/unknown.txt cannot rule out equal files, so that one is hashed; 9 against 4 bytes settles
    // longer.txt without reading it.
    remote.files
        = {{u"b/same.txt"_s, 4, time, true}, {u"a/unknown.txt"_s, std::nullopt, time, true},
            {u"longer.txt"_s, 4, time, true}, {u"there only.txt"_s, 4, time, true}};
    // Both trees list b/same.txt first, yet the result is expected in path order.
    EXPECT_EQ(filesToCompareByContent(local, remote),
        QList<QString>({u"a/unknown.txt"_s, u"b/same.txt"_s}));
}

TEST(CompareTrees, TheNoteSaysHowFilesWereComparedAndWithWhichTolerance)
{
    const QDateTime time = QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
    LocalTree local;
    local.files = {{u"a.txt"_s, 4, time}};
    RemoteTree exact;
    exact.files = {{u"a.txt"_s, 4, time, true}};
    RemoteTree toTheMinute;
    toTheMinute.files = {{u"a.txt"_s, 4, time, false}};
    // A copy, so toTheMinute keeps its single file. old.txt has no local partner, and still its
    // day-only time is enough to bring the sentence on days into the note.
    RemoteTree partlyToTheDay = toTheMinute;
    partlyToTheDay.files.append(remoteFile(u"old.txt"_s, 4, time, Precision::day));
    const ContentComparison hashed {u"XSHA256"_s, {{u"a.txt"_s, true}}};
    EXPECT_EQ(compareTrees(local, exact, SyncDirection::upload).comparisonNote(),
        u"Compared by size and modification time; contents are not compared. The server gives "
        "exact modification times: compared to the second."_s);
    // Passing contents replaces the first sentence, which then names the server's algorithm as the
    // comparison gives it. The sentence on the minute is the same as without contents.
    EXPECT_EQ(compareTrees(local, toTheMinute, SyncDirection::download, hashed).comparisonNote(),
        u"Compared by size and content (XSHA256 on the server, SHA-256 here); times tell only "
        "which side is newer. The server gives modification times only to the minute, possibly "
        "in its own time zone: times within a minute count as the same."_s);
    EXPECT_EQ(compareTrees(local, partlyToTheDay, SyncDirection::upload).comparisonNote(),
        u"Compared by size and modification time; contents are not compared. The server gives "
        "modification times only to the minute, possibly in its own time zone: times within a "
        "minute count as the same. For older files the server gives only the day: a time on "
        "that day, allowing a day either way for the server's time zone, counts as the same; a "
        "different size still counts as changed."_s);
}

} // namespace
