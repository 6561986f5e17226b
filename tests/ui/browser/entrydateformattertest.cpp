#include <gtest/gtest.h>

#include <QTimeZone>

#include "ui/browser/entrydateformatter.h"

using namespace Orvanta;

namespace {

struct DateCase
{
    const char *locale;
    QString expected;
};

class EntryDateFormatterTest : public testing::TestWithParam<DateCase>
{
};

TEST_P(EntryDateFormatterTest, WritesYearAbbreviatedMonthAndDayWithoutTime)
{
    const EntryDateFormatter formatter(QString::fromLatin1(GetParam().locale));
    // Late in the evening, so a time of day or a day shifted by the zone would show.
    const QDateTime moment(QDate(2024, 3, 7), QTime(23, 30), QTimeZone::systemTimeZone());
    EXPECT_EQ(formatter.format(moment), GetParam().expected);
}

TEST(EntryDateFormatterExact, WritesTheTimeToTheSecondInTheLocalZone)
{
    const EntryDateFormatter formatter(QStringLiteral("en_US"));
    // Given in UTC, written in the local zone.
    const QDateTime moment
        = QDateTime(QDate(2024, 3, 7), QTime(23, 30, 5), QTimeZone::systemTimeZone()).toUTC();
    EXPECT_EQ(formatter.formatToTheSecond(moment), QStringLiteral("Mar 7, 2024, 11:30:05\u202fPM"));
    EXPECT_EQ(formatter.formatWithTimeToTheSecond(moment),
        QStringLiteral("Thursday, March 7, 2024 at 11:30:05\u202fPM"));
}

INSTANTIATE_TEST_SUITE_P(Locales, EntryDateFormatterTest,
    testing::Values(DateCase {"en_US", QStringLiteral("Mar 7, 2024")},
        DateCase {"en_GB", QStringLiteral("7 Mar 2024")},
        DateCase {"de_DE", QStringLiteral("7. März 2024")}));

} // namespace
