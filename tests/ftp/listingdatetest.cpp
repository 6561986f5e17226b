#include <ctime>
#include <random>

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "ftp/private/listingdates.h"
#include "ftp/private/listingparser.h"

using namespace Orvanta::Private;
using namespace Qt::StringLiterals;

namespace {

// Dates are written in UTC unless the run was started for another zone (see the last test).
constexpr const char *zoneVariable = "ORVANTA_LISTING_DATE_ZONE";

class PinnedZone final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QByteArray zone = qgetenv(zoneVariable);
        qputenv("TZ", zone.isEmpty() ? QByteArray("UTC") : zone);
        tzset();
    }
};
[[maybe_unused]] const auto *const pinnedZone = ::testing::AddGlobalTestEnvironment(new PinnedZone);

bool inOtherZone()
{
    return !qgetenv(zoneVariable).isEmpty();
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

std::string describe(const std::optional<QDateTime> &moment)
{
    return moment ? moment->toUTC().toString(Qt::ISODate).toStdString() : "absent";
}

struct UnixDateCase
{
    QString month, day, timeOrYear;
    QDateTime now;
    std::optional<QDateTime> expected;
};

TEST(UnixDate, YearTimeOfDayAndRollback)
{
    if (inOtherZone())
        GTEST_SKIP() << "expectations are written in UTC";
    const QDateTime march = utc(2024, 3, 10, 12, 0);
    const UnixDateCase cases[] = {
        {u"Jan"_s, u"5"_s, u"2019"_s, march, utc(2019, 1, 5)},
        {u"Jan"_s, u"05"_s, u"2019"_s, march, utc(2019, 1, 5)},
        {u"jAN"_s, u"5"_s, u"2019"_s, march, utc(2019, 1, 5)}, // month names in any case
        {u"Foo"_s, u"5"_s, u"2019"_s, march, std::nullopt},
        {u"Feb"_s, u"30"_s, u"2019"_s, march, std::nullopt},
        {u"Jan"_s, u"0"_s, u"2019"_s, march, std::nullopt},
        {u"Jan"_s, u"5"_s, u"2019x"_s, march, std::nullopt}, // the whole text must match
        {u"Mar"_s, u"7"_s, u"14:30"_s, march, utc(2024, 3, 7, 14, 30)},
        // Last November's file listed in March belongs to last year.
        {u"Nov"_s, u"3"_s, u"10:00"_s, march, utc(2023, 11, 3, 10, 0)},
        // Up to one day ahead stays in this year (a server clock a little ahead) ...
        {u"Mar"_s, u"11"_s, u"11:00"_s, march, utc(2024, 3, 11, 11, 0)},
        {u"Mar"_s, u"11"_s, u"12:00"_s, march, utc(2024, 3, 11, 12, 0)},
        // ... beyond that it is last year's date.
        {u"Mar"_s, u"11"_s, u"12:01"_s, march, utc(2023, 3, 11, 12, 1)},
        {u"Dec"_s, u"31"_s, u"23:59"_s, utc(2025, 1, 1, 0, 30), utc(2024, 12, 31, 23, 59)},
        // The year is appended before parsing, so a leap day reads in a leap year ...
        {u"Feb"_s, u"29"_s, u"10:00"_s, march, utc(2024, 2, 29, 10, 0)},
        // ... and when only last year had one, that year is taken on the rollback.
        {u"Feb"_s, u"29"_s, u"10:00"_s, utc(2025, 1, 10), utc(2025, 1, 10)},
        {u"Feb"_s, u"29"_s, u"10:00"_s, utc(2024, 2, 28, 9, 0), utc(2024, 2, 29, 10, 0)},
        // When the rollback year cannot hold the date the first reading stays.
        {u"Feb"_s, u"29"_s, u"10:00"_s, utc(2024, 1, 2), utc(2024, 2, 29, 10, 0)},
        // An unreadable time of day gives the present moment.
        {u"Foo"_s, u"5"_s, u"10:00"_s, march, march},
        {u"Mar"_s, u"7"_s, u"24:00"_s, march, march},
        {u"Mar"_s, u"7"_s, u"14:3"_s, march, march},
        {u"Mar"_s, u"7"_s, u"14:30:00"_s, march, march},
    };
    for (const UnixDateCase &c : cases) {
        const auto label = (c.month + u' ' + c.day + u' ' + c.timeOrYear + u" at "_s
            + c.now.toString(Qt::ISODate))
                               .toStdString();
        EXPECT_EQ(
            describe(parseListingDate(c.month, c.day, c.timeOrYear, c.now)), describe(c.expected))
            << label;
        EXPECT_EQ(describe(ReferenceDates::parseListingDate(c.month, c.day, c.timeOrYear, c.now)),
            describe(c.expected))
            << label;
    }
}

TEST(UnixDate, TimeOfDayIsReadAgainstTheClockOnEveryCall)
{
    if (inOtherZone())
        GTEST_SKIP() << "expectations are written in UTC";
    // The same text, first read while it is in the past, then once it lies well ahead:
    // a result kept from the first call must not be reused for the second.
    const QDateTime late = utc(2024, 6, 30, 12, 0);
    const QDateTime early = utc(2024, 6, 28, 11, 59);
    EXPECT_EQ(parseListingDate(u"Jun", u"29", u"12:00", late), utc(2024, 6, 29, 12, 0));
    EXPECT_EQ(parseListingDate(u"Jun", u"29", u"12:00", early), utc(2023, 6, 29, 12, 0));
    EXPECT_EQ(parseListingDate(u"Jun", u"29", u"12:00", utc(2025, 7, 1)), utc(2025, 6, 29, 12, 0));
    // Without a given moment the present one is used: an unreadable time is "now".
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const std::optional<QDateTime> now = parseListingDate(u"Foo", u"1", u"10:00");
    ASSERT_TRUE(now);
    EXPECT_GE(*now, before);
    EXPECT_LE(*now, QDateTime::currentDateTimeUtc());
}

struct DOSDateCase
{
    QString date, time;
    std::optional<QDateTime> expected;
};

TEST(DOSDate, PatternOrderAndChoices)
{
    if (inOtherZone())
        GTEST_SKIP() << "expectations are written in UTC";
    const DOSDateCase cases[] = {
        {u"10-15-23"_s, u"02:30PM"_s, utc(2023, 10, 15, 14, 30)},
        {u"10-15-23"_s, u"02:30pm"_s, utc(2023, 10, 15, 14, 30)},
        {u"10-15-2023"_s, u"02:30AM"_s, utc(2023, 10, 15, 2, 30)},
        {u"10-15-23"_s, u"02:30:45PM"_s, utc(2023, 10, 15, 14, 30, 45)},
        {u"10-15-23"_s, u"2:30"_s, utc(2023, 10, 15, 2, 30)},
        {u"1/2/23"_s, u"9:05AM"_s, utc(2023, 1, 2, 9, 5)},
        {u"1/2/2023"_s, u"9:05:07PM"_s, utc(2023, 1, 2, 21, 5, 7)},
        {u"15-Oct-23"_s, u"02:30PM"_s, utc(2023, 10, 15, 14, 30)},
        {u"15-oct-23"_s, u"02:30PM"_s, utc(2023, 10, 15, 14, 30)},
        {u"2023-10-15"_s, u"02:30"_s, utc(2023, 10, 15, 2, 30)},
        // Month first wins when both readings are possible.
        {u"05-06-2023"_s, u"10:00AM"_s, utc(2023, 5, 6, 10, 0)},
        {u"13-06-2023"_s, u"10:00AM"_s, utc(2023, 6, 13, 10, 0)},
        // Two-digit years fall in 1969 to 2068.
        {u"01-01-68"_s, u"01:00AM"_s, utc(2068, 1, 1, 1, 0)},
        {u"01-01-69"_s, u"01:00AM"_s, utc(1969, 1, 1, 1, 0)},
        {u"12-31-99"_s, u"11:59PM"_s, utc(1999, 12, 31, 23, 59)},
        {u"01-01-00"_s, u"12:00AM"_s, utc(2000, 1, 1, 0, 0)},
        // The patterns are 12-hour ones: hours 13 to 23 without AM or PM read as no date.
        {u"10-15-23"_s, u"14:30"_s, std::nullopt},
        {u"10-15-23"_s, u"23:59:59"_s, std::nullopt},
        {u"10-15-23"_s, u"13:00PM"_s, std::nullopt},
        {u"02-30-23"_s, u"02:30PM"_s, std::nullopt},
        {u"10-15-23"_s, u"02:60PM"_s, std::nullopt},
        {u"10-15-23"_s, u"02:30PMx"_s, std::nullopt},
        {u"99.99.99"_s, u"02:30"_s, std::nullopt},
    };
    for (const DOSDateCase &c : cases) {
        const std::string label = (c.date + u' ' + c.time).toStdString();
        EXPECT_EQ(describe(parseDOSDate(c.date, c.time)), describe(c.expected)) << label;
        EXPECT_EQ(describe(ReferenceDates::parseDOSDate(c.date, c.time)), describe(c.expected))
            << label;
    }
}

QList<QByteArray> capturedLines()
{
    QList<QByteArray> lines;
    for (const char *name : {"pyftpdlib-listing.txt", "vsftpd-listing.txt"}) {
        QFile f(qEnvironmentVariable("ORVANTA_TEST_SUPPORT_DIR") + u"/../ftp/data/"_s
            + QString::fromLatin1(name));
        if (f.open(QIODevice::ReadOnly))
            lines += f.readAll().split('\n');
    }
    return lines;
}

/// Random date texts built from pieces that are near the edges of what reads.
class DateTextGenerator final
{
public:
    explicit DateTextGenerator(unsigned seed)
        : m_random(seed)
    { }

    QString pick(const QStringList &choices) { return choices[index(choices.size())]; }

    QString number(int low, int high, bool pad)
    {
        const int value = std::uniform_int_distribution<int>(low, high)(m_random);
        return pad ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))
                   : QString::number(value);
    }

    /// Half the time one of the values where readings change, else any in the range.
    QString nearEdge(int low, int high, QList<int> edges, bool pad)
    {
        if (index(2) == 0)
            return number(low, high, pad);
        const int value = edges[index(edges.size())];
        return pad ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))
                   : QString::number(value);
    }

    QString twoDigitYear() { return nearEdge(0, 99, {0, 1, 68, 69, 70, 99}, true); }

    QString month()
    {
        return pick({u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s, u"Jul"_s, u"Aug"_s,
            u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s, u"dec"_s, u"FEB"_s, u"March"_s, u"Foo"_s,
            u"Ma"_s, u"1"_s, u"Ju\u0301n"_s, u""_s});
    }

    QString day()
    {
        return index(8) == 0 ? pick({u"0"_s, u"32"_s, u"x"_s, u"+1"_s, u"001"_s})
                             : number(1, 31, index(2) == 0);
    }

    QString unixTimeOrYear()
    {
        switch (index(6)) {
        case 0:
            return number(1900, 2100, false);
        case 1:
            return pick({u"19"_s, u"0"_s, u"20x4"_s, u"2024 "_s, u"-2024"_s});
        case 2:
            return number(0, 25, true) + u':' + number(0, 61, true);
        case 3:
            return number(0, 25, false) + u':' + number(0, 9, false);
        default:
            return number(0, 23, true) + u':' + number(0, 59, true);
        }
    }

    QString dosDate()
    {
        const QString sep = pick({u"-"_s, u"-"_s, u"/"_s, u"."_s});
        switch (index(5)) {
        case 0:
            return number(1, 31, true) + u'-' + month() + u'-' + twoDigitYear();
        case 1:
            return number(1990, 2030, false) + u'-' + number(1, 13, true) + u'-'
                + number(0, 32, true);
        case 2:
            return number(0, 13, false) + sep + number(0, 32, false) + sep + number(0, 2030, false);
        default:
            return nearEdge(0, 13, {1, 12, 13}, true) + sep
                + nearEdge(1, 31, {1, 28, 29, 30, 31}, true) + sep
                + (index(2) == 0 ? twoDigitYear() : number(1990, 2030, false));
        }
    }

    /// "MM-dd-yy hh:mma", the shape of most DOS listings, with numbers near their limits.
    std::pair<QString, QString> commonDOSDate()
    {
        return {nearEdge(0, 13, {1, 2, 12, 13}, true) + u'-'
                + nearEdge(0, 32, {1, 28, 29, 30, 31}, true) + u'-' + twoDigitYear(),
            nearEdge(0, 13, {0, 1, 11, 12, 13}, true) + u':' + nearEdge(0, 60, {0, 59, 60}, true)
                + pick({u"AM"_s, u"PM"_s, u"am"_s, u"pm"_s, u"aM"_s})};
    }

    QString dosTime()
    {
        QString time = nearEdge(0, 24, {0, 1, 11, 12, 13, 23}, index(2) == 0) + u':'
            + nearEdge(0, 60, {0, 59, 60}, true);
        if (index(3) == 0)
            time += u':' + number(0, 60, true);
        switch (index(5)) {
        case 0:
            return time + u"AM"_s;
        case 1:
            return time + u"PM"_s;
        case 2:
            return time + pick({u"am"_s, u"pm"_s, u"A"_s, u" PM"_s, u"XM"_s});
        default:
            return time;
        }
    }

    QDateTime now()
    {
        // Around year ends and leap days, where the rollback and the current year matter.
        const QString base
            = pick({u"2024-01-01T00:30:00Z"_s, u"2023-12-31T23:30:00Z"_s, u"2024-02-29T12:00:00Z"_s,
                u"2024-03-31T01:30:00Z"_s, u"2024-10-27T00:30:00Z"_s, u"2026-07-15T12:00:00Z"_s});
        return QDateTime::fromString(base, Qt::ISODate)
            .addSecs(std::uniform_int_distribution<int>(-2 * 86400, 2 * 86400)(m_random));
    }

private:
    qsizetype index(qsizetype size)
    {
        return std::uniform_int_distribution<qsizetype>(0, size - 1)(m_random);
    }

    std::mt19937 m_random;
};

// The cached, per-thread readings against a fresh ICU formatter for every attempt.
TEST(ListingDateDifferential, CapturedLinesMatchTheReference)
{
    const QList<QByteArray> lines = capturedLines();
    ASSERT_GT(lines.size(), 10);
    const QDateTime nows[] = {utc(2024, 3, 10, 12), utc(2026, 12, 30, 4), utc(2027, 1, 1, 0, 10),
        utc(2026, 12, 28, 8, 14)};
    int dates = 0;
    for (const QDateTime &now : nows) {
        for (const QByteArray &line : lines) {
            const ListingLineSplit split = splitListingLine(QString::fromUtf8(line), 8);
            if (split.fields.size() != 8)
                continue;
            const auto &f = split.fields;
            ++dates;
            EXPECT_EQ(describe(parseListingDate(f[5], f[6], f[7], now)),
                describe(ReferenceDates::parseListingDate(f[5], f[6], f[7], now)))
                << line.toStdString();
        }
    }
    EXPECT_EQ(dates, 4 * 16);
}

TEST(ListingDateDifferential, RandomUnixDatesMatchTheReference)
{
    DateTextGenerator generator(20240229);
    for (int i = 0; i < 4000; ++i) {
        QString month = generator.month();
        QString day = generator.day();
        QString timeOrYear = generator.unixTimeOrYear();
        if (i % 8 == 0) {
            // Local times that a daylight-saving change skips or repeats in some zone.
            const QStringList change
                = generator
                      .pick({u"Mar 31 02:30"_s, u"Oct 27 02:30"_s, u"Mar 10 02:30"_s,
                          u"Nov 3 01:30"_s, u"Apr 7 01:45"_s, u"Oct 6 02:15"_s, u"Mar 31 2024"_s,
                          u"Oct 6 2024"_s})
                      .split(u' ');
            month = change[0];
            day = change[1];
            timeOrYear = change[2];
        }
        const QDateTime now = generator.now();
        // Ask twice so that the second answer comes from whatever the first one kept.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(describe(parseListingDate(month, day, timeOrYear, now)),
                describe(ReferenceDates::parseListingDate(month, day, timeOrYear, now)))
                << (month + u'|' + day + u'|' + timeOrYear + u" at "_s + now.toString(Qt::ISODate))
                       .toStdString();
        }
    }
}

TEST(ListingDateDifferential, RandomDOSDatesMatchTheReference)
{
    DateTextGenerator generator(1015);
    int readable = 0;
    for (int i = 0; i < 800; ++i) {
        const auto [date, time] = i % 2 == 0 ? generator.commonDOSDate()
                                             : std::pair(generator.dosDate(), generator.dosTime());
        const std::optional<QDateTime> expected = ReferenceDates::parseDOSDate(date, time);
        readable += expected.has_value();
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(describe(parseDOSDate(date, time)), describe(expected))
                << (date + u'|' + time).toStdString();
        }
    }
    // The generator must reach both outcomes for the comparison to mean anything.
    EXPECT_GT(readable, 80);
    EXPECT_LT(readable, 720);
}

// ICU keeps the zone it read first, so other zones run in a child process of this test.
TEST(ListingDateDifferential, MatchesTheReferenceInZonesWithDaylightSaving)
{
    if (inOtherZone())
        GTEST_SKIP() << "already the child run";
    for (const char *zone : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe"}) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(zoneVariable), QString::fromLatin1(zone));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            {u"--gtest_filter=ListingDateDifferential.*"_s});
        ASSERT_TRUE(child.waitForFinished(-1)) << zone;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << zone;
        EXPECT_EQ(child.exitCode(), 0) << zone << "\n" << child.readAll().toStdString();
    }
}

} // namespace
