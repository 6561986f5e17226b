// How two files' sizes and times decide, with exact times and with times to the minute.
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
    };
    for (const Case &c : cases) {
        LocalTree local;
        local.files.append({u"a.txt"_s, c.sourceBytes, base.addSecs(c.sourceAheadSeconds)});
        RemoteTree remote;
        remote.files.append({u"a.txt"_s, c.destinationBytes, base, c.exact});
        const SyncPlan plan = compareTrees(local, remote, SyncDirection::upload);
        EXPECT_EQ(plan.timeTolerance, c.exact ? 0 : 60) << c.name;
        if (c.kind) {
            ASSERT_EQ(plan.items.size(), 1) << c.name;
            EXPECT_EQ(plan.items[0].kind, *c.kind) << c.name;
        } else {
            EXPECT_TRUE(plan.items.isEmpty()) << c.name;
            EXPECT_EQ(plan.unchanged, 1) << c.name;
        }
    }
}

} // namespace
