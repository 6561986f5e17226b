// How two files' sizes, times and contents decide, with exact times and with times to the
// minute.
#include <QTimeZone>

#include <gtest/gtest.h>

#include "sync/syncplan.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

namespace {

TEST(CompareTrees, TimesAreComparedExactlyOnlyWhereTheServerGaveThemExactly)
{
    const QDateTime base = QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
    struct Case
    {
        const char *name;
        bool exact;
        qint64 sourceBytes;
        qint64 sourceAheadSeconds;
        qint64 destinationBytes;
        std::optional<SyncItem::Kind> kind;
        /// Compared by content: whether both hold the same bytes.
        std::optional<bool> sameContent = std::nullopt;
    };
    const Case cases[] = {
        {"30 s newer, exact", true, 4, 30, 4, SyncItem::Kind::changed},
        {"30 s newer, to the minute", false, 4, 30, 4, std::nullopt},
        {"2 min newer, to the minute", false, 4, 120, 4, SyncItem::Kind::changed},
        {"same time, other size", true, 5, 0, 4, SyncItem::Kind::changed},
        {"destination newer, same size", true, 4, -3600, 4, std::nullopt},
        {"destination newer, other size", true, 4, -3600, 9, SyncItem::Kind::conflict},
        {"destination 30 s newer and other size, to the minute", false, 4, -30, 9,
            SyncItem::Kind::changed},
        // Contents decide whether the two differ; times only which is newer.
        {"source newer, same bytes", true, 4, 3600, 4, std::nullopt, true},
        {"same time, other bytes", true, 4, 0, 4, SyncItem::Kind::changed, false},
        {"source newer, other bytes", true, 4, 3600, 4, SyncItem::Kind::changed, false},
        {"destination newer, other bytes", true, 4, -3600, 4, SyncItem::Kind::conflict, false},
        {"destination 30 s newer, other bytes, to the minute", false, 4, -30, 4,
            SyncItem::Kind::changed, false},
    };
    for (const Case &c : cases) {
        LocalTree local;
        local.files.append({u"a.txt"_s, c.sourceBytes, base.addSecs(c.sourceAheadSeconds)});
        RemoteTree remote;
        remote.files.append({u"a.txt"_s, c.destinationBytes, base, c.exact});
        std::optional<ContentComparison> contents;
        if (c.sameContent)
            contents = ContentComparison {u"HASH SHA-256"_s, {{u"a.txt"_s, *c.sameContent}}};
        const SyncPlan plan = compareTrees(local, remote, SyncDirection::upload, contents);
        EXPECT_EQ(plan.timeTolerance, c.exact ? 0 : 60) << c.name;
        EXPECT_EQ(plan.comparesContent, c.sameContent.has_value()) << c.name;
        if (c.kind) {
            ASSERT_EQ(plan.items.size(), 1) << c.name;
            EXPECT_EQ(plan.items[0].kind, *c.kind) << c.name;
        } else {
            EXPECT_TRUE(plan.items.isEmpty()) << c.name;
            EXPECT_EQ(plan.unchanged, 1) << c.name;
        }
    }
}

TEST(CompareTrees, OnlyFilesOnBothSidesThatSizesCannotTellApartAreHashed)
{
    const QDateTime time = QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
    LocalTree local;
    local.files = {{u"b/same.txt"_s, 4, time}, {u"a/unknown.txt"_s, 4, time},
        {u"longer.txt"_s, 9, time}, {u"here only.txt"_s, 4, time}};
    RemoteTree remote;
    remote.files
        = {{u"b/same.txt"_s, 4, time, true}, {u"a/unknown.txt"_s, std::nullopt, time, true},
            {u"longer.txt"_s, 4, time, true}, {u"there only.txt"_s, 4, time, true}};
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
    const ContentComparison hashed {u"XSHA256"_s, {{u"a.txt"_s, true}}};
    EXPECT_EQ(compareTrees(local, exact, SyncDirection::upload).comparisonNote(),
        u"Compared by size and modification time; contents are not compared. The server gives "
        "exact modification times: compared to the second."_s);
    EXPECT_EQ(compareTrees(local, toTheMinute, SyncDirection::download, hashed).comparisonNote(),
        u"Compared by size and content (XSHA256 on the server, SHA-256 here); times tell only "
        "which side is newer. The server gives modification times only to the minute, possibly "
        "in its own time zone: times within a minute count as the same."_s);
}

} // namespace
