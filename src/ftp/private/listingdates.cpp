/*
 * Turns the date columns of UNIX and DOS directory listings into UTC moments, reading them as
 * local time. Common shapes are split by hand and checked by a strict calendar; whatever that
 * leaves unread goes to ICU formatters, and the results are cached by their text. Each thread has
 * its own parsers, so no locking is needed. A UNIX date with a time of day carries no year, so its
 * reading depends on the present moment. ReferenceDates gets its answers from the formatters
 * alone, without shortcuts or caches.
 */
#include "ftp/private/listingdates.h"

#include <array>
#include <memory>

#include <QHash>
#include <QString>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace Orvanta::Private {

namespace {

constexpr qint64 oneDayMs = 24 * 60 * 60 * 1000;

constexpr const char16_t *unixYearPattern = u"MMM d yyyy";
// The year comes last because withYear appends it to text that has none.
constexpr const char16_t *unixTimePattern = u"MMM d HH:mm yyyy";

constexpr std::array<const char16_t *, 8> dosTimePatterns = {
    u"hh:mm",
    u"hh:mm:ss",
    u"hh:mma",
    u"hh:mm:ssa",
    u"h:mm",
    u"h:mm:ss",
    u"h:mma",
    u"h:mm:ssa",
};
// The order decides ambiguous dates: "03-04-24" matches MM-dd-yy first and is 4 March 2024, not 3
// April.
constexpr std::array<const char16_t *, 7> dosDatePatterns = {
    u"MM-dd-yy",
    u"MM-dd-yyyy",
    u"dd-MMM-yy",
    u"M/d/yy",
    u"M/d/yyyy",
    u"dd-MM-yyyy",
    u"yyyy-MM-dd",
};
// 8 times 7, so 56 formatters at most per thread for DOS dates.
constexpr std::size_t dosCombinationCount = dosTimePatterns.size() * dosDatePatterns.size();

// Formatters and caches live per thread; bound the caches so that a hostile listing of
// distinct dates cannot grow them without end.
constexpr qsizetype cacheLimit = 16384;

const icu::Locale &posixLocale()
{
    static const icu::Locale locale("en_US_POSIX");
    return locale;
}

std::unique_ptr<icu::GregorianCalendar> makeCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(
        icu::TimeZone::createDefault(), posixLocale(), status);
    if (U_FAILURE(status))
        return nullptr;
    return calendar;
}

/// A two-digit year lands in 1969 to 2068, starting at local midnight of 1 January 1969.
UDate twoDigitYearStart()
{
    const std::unique_ptr<icu::GregorianCalendar> calendar = makeCalendar();
    if (!calendar)
        return 0;
    // Clears the fields the constructor filled from the current time; set leaves the milliseconds
    // alone.
    calendar->clear();
    calendar->set(1969, UCAL_JANUARY, 1, 0, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = calendar->getTime(status);
    return U_SUCCESS(status) ? start : 0;
}

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const icu::UnicodeString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, posixLocale(), status);
    if (U_FAILURE(status))
        return nullptr;
    std::unique_ptr<icu::GregorianCalendar> calendar = makeCalendar();
    if (!calendar)
        return nullptr;
    formatter->adoptCalendar(calendar.release());
    // setLenient acts on the formatter's current calendar, so it has to follow adoptCalendar;
    // strictness is what refuses 30 February instead of rolling it into March.
    formatter->setLenient(false);
    formatter->set2DigitYearStart(twoDigitYearStart(), status);
    if (U_FAILURE(status))
        return nullptr;
    return formatter;
}

/// A match only when the pattern accounts for the whole text.
std::optional<qint64> parseWhole(const icu::SimpleDateFormat *formatter, const QString &text)
{
    if (!formatter)
        return std::nullopt;
    // Aliases the characters of text without copying them, so it must not outlive text.
    const icu::UnicodeString unicodeText(false, text.utf16(), int32_t(text.size()));
    icu::ParsePosition position(0);
    const UDate date = formatter->parse(unicodeText, position);
    // parse returns 0 on failure, which is also a real moment, so only the position tells. "Jan 5
    // 2024x" stops at index 10 of 11 and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != unicodeText.length())
        return std::nullopt;
    return qint64(date);
}

int localYear(qint64 msecs)
{
    const std::unique_ptr<icu::GregorianCalendar> calendar = makeCalendar();
    if (!calendar)
        return 1970;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(UDate(msecs), status);
    const int year = calendar->get(UCAL_YEAR, status);
    return U_SUCCESS(status) ? year : 1970;
}

QString unixDateText(QStringView month, QStringView day, QStringView timeOrYear)
{
    QString text;
    text.reserve(month.size() + day.size() + timeOrYear.size() + 2);
    text.append(month).append(u' ').append(day).append(u' ').append(timeOrYear);
    return text;
}

QString dosDateText(QStringView date, QStringView time)
{
    QString text;
    text.reserve(date.size() + time.size() + 1);
    text.append(date).append(u' ').append(time);
    return text;
}

QString withYear(const QString &text, int year)
{
    return text + u' ' + QString::number(year);
}

QDateTime moment(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

std::optional<QDateTime> moment(std::optional<qint64> msecs)
{
    if (!msecs)
        return std::nullopt;
    return moment(*msecs);
}

/// A run of exactly the given number of ASCII digits, as a number.
std::optional<int> asciiDigits(QStringView text, qsizetype length)
{
    // The exact length keeps "5" and "05" apart and bounds the value: callers ask for at most four
    // digits, so it cannot overflow.
    if (text.size() != length)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

/// The month (0 to 11) of a three-letter English abbreviation in any case.
std::optional<int> monthAbbreviation(QStringView text)
{
    static constexpr std::array<const char16_t *, 12> names = {
        u"jan",
        u"feb",
        u"mar",
        u"apr",
        u"may",
        u"jun",
        u"jul",
        u"aug",
        u"sep",
        u"oct",
        u"nov",
        u"dec",
    };
    if (text.size() != 3)
        return std::nullopt;
    for (std::size_t month = 0; month < names.size(); ++month) {
        if (text.compare(QStringView(names[month]), Qt::CaseInsensitive) == 0)
            return int(month);
    }
    return std::nullopt;
}

/// Hours and minutes of "HH:mm" with both numbers in range.
std::optional<std::pair<int, int>> hoursAndMinutes(QStringView text)
{
    if (text.size() != 5 || text[2] != u':')
        return std::nullopt;
    const std::optional<int> hour = asciiDigits(text.first(2), 2);
    const std::optional<int> minute = asciiDigits(text.sliced(3), 2);
    if (!hour || !minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    return std::pair(*hour, *minute);
}

/// Calendar fields of a local time, read as the formatters read them.
struct LocalTime
{
    int year = 0;
    int month = 0; // 0 to 11
    int day = 0;
    int hour = 0;
    int minute = 0;
};

/// The common shape "MMM d yyyy" with a four-digit year.
std::optional<LocalTime> commonUnixYearDate(QStringView month, QStringView day, QStringView year)
{
    const std::optional<int> monthIndex = monthAbbreviation(month);
    // The day may be one digit or two; its range is left to localMoment, which knows the month's
    // length.
    std::optional<int> dayNumber = asciiDigits(day, 1);
    if (!dayNumber)
        dayNumber = asciiDigits(day, 2);
    const std::optional<int> yearNumber = asciiDigits(year, 4);
    // year[0] is read only once four digits are confirmed. A leading zero is left to the
    // formatter.
    if (!monthIndex || !dayNumber || !yearNumber || year[0] == u'0')
        return std::nullopt;
    return LocalTime {*yearNumber, *monthIndex, *dayNumber, 0, 0};
}

/// The common shape "MMM d HH:mm" (the year is supplied later).
std::optional<LocalTime> commonUnixTimeOfDayDate(
    QStringView month, QStringView day, QStringView time)
{
    // 2000 only satisfies the year check; unixTimeOfDayDate overwrites it before any moment is
    // made.
    std::optional<LocalTime> date = commonUnixYearDate(month, day, u"2000");
    const std::optional<std::pair<int, int>> clock = hoursAndMinutes(time);
    if (!date || !clock)
        return std::nullopt;
    date->hour = clock->first;
    date->minute = clock->second;
    return date;
}

/// The commonest DOS shape, "MM-dd-yy hh:mmAM", which the pattern pair "MM-dd-yy" and
/// "hh:mma" reads first whenever its numbers are in range.
std::optional<LocalTime> commonDOSDate(QStringView date, QStringView time)
{
    // The sizes are tested before the indexing, and guarantee the two characters the marker is cut
    // from.
    if (date.size() != 8 || date[2] != u'-' || date[5] != u'-' || time.size() != 7
        || time[2] != u':')
        return std::nullopt;
    const std::optional<int> month = asciiDigits(date.first(2), 2);
    const std::optional<int> day = asciiDigits(date.sliced(3, 2), 2);
    const std::optional<int> year = asciiDigits(date.sliced(6), 2);
    const std::optional<int> hour = asciiDigits(time.first(2), 2);
    const std::optional<int> minute = asciiDigits(time.sliced(3, 2), 2);
    const QStringView marker = time.sliced(5);
    const bool am = marker == u"AM" || marker == u"am";
    const bool pm = marker == u"PM" || marker == u"pm";
    // The day is not range-checked here; localMoment refuses 31 April, and the patterns then have
    // their turn.
    if (!month || !day || !year || !hour || !minute || (!am && !pm) || *month < 1 || *month > 12
        || *hour < 1 || *hour > 12 || *minute > 59)
        return std::nullopt;
    // The same window as twoDigitYearStart: 68 gives 2068, 69 gives 1969.
    const int fullYear = *year < 69 ? 2000 + *year : 1900 + *year;
    // On the 12-hour clock 12 counts as 0: 12:05AM becomes 0:05, 12:05PM stays 12:05 and 02:05PM
    // becomes 14:05.
    return LocalTime {fullYear, *month - 1, *day, *hour % 12 + (pm ? 12 : 0), *minute};
}

/// Both readings of a time-of-day date: in the current year and in the one before.
struct TimeOfDayDates
{
    // The year inYear was computed for; an entry from another year is stale.
    int year = 0;
    std::optional<qint64> inYear;
    std::optional<qint64> inPreviousYear;
};

/// The rule that picks the moment for a time-of-day date once both readings are known.
qint64 chooseTimeOfDayDate(const TimeOfDayDates &dates, qint64 nowMs)
{
    // Without a reading in the current year the present moment is the answer.
    if (!dates.inYear)
        return nowMs;
    // On 10 January 2025, "Dec 30 12:00" would lie months ahead and is read as 2024, while a time
    // up to 24 hours ahead stays in 2025. Where the previous year has no such day, as for 29
    // February 2024, the current year's reading stands.
    if (*dates.inYear - nowMs > oneDayMs && dates.inPreviousYear)
        return *dates.inPreviousYear;
    return *dates.inYear;
}

/// The per-thread state of the fast operations.
class DateParsers final
{
public:
    std::optional<qint64> unixYearDate(QStringView month, QStringView day, QStringView year)
    {
        const QString text = unixDateText(month, day, year);
        // Failures are cached too: a stored nullopt is returned without parsing the text again.
        if (const auto found = m_unixYearDates.constFind(text); found != m_unixYearDates.cend())
            return *found;
        std::optional<qint64> date;
        if (const std::optional<LocalTime> common = commonUnixYearDate(month, day, year))
            date = localMoment(*common);
        // Reached also when the shortcut matched but the calendar refused the date.
        if (!date)
            date = parseWhole(formatter(m_unixYear, unixYearPattern), text);
        remember(m_unixYearDates, text, date);
        return date;
    }

    qint64 unixTimeOfDayDate(QStringView month, QStringView day, QStringView time, qint64 nowMs)
    {
        const int year = currentYear(nowMs);
        const QString text = unixDateText(month, day, time);
        auto found = m_unixTimeDates.find(text);
        // The cache holds both readings, not the choice between them, because the choice shifts
        // with nowMs while the readings change only with the year.
        if (found == m_unixTimeDates.end() || found->year != year) {
            TimeOfDayDates dates {year, std::nullopt, std::nullopt};
            if (std::optional<LocalTime> common = commonUnixTimeOfDayDate(month, day, time)) {
                common->year = year;
                dates.inYear = localMoment(*common);
                common->year = year - 1;
                dates.inPreviousYear = localMoment(*common);
            }
            // A shape the shortcut does not know, or a date it finds out of range, is read
            // by the formatter, whose answer is the rule.
            if (!dates.inYear) {
                const icu::SimpleDateFormat *parser = formatter(m_unixTime, unixTimePattern);
                dates.inYear = parseWhole(parser, withYear(text, year));
                // Replaces whatever the shortcut found for the previous year, so both readings
                // come from one source.
                dates.inPreviousYear
                    = dates.inYear ? parseWhole(parser, withYear(text, year - 1)) : std::nullopt;
            }
            remember(m_unixTimeDates, text, dates);
            // remember may clear or rehash the table, which leaves found unusable; the local copy
            // is used instead.
            return chooseTimeOfDayDate(dates, nowMs);
        }
        return chooseTimeOfDayDate(*found, nowMs);
    }

    std::optional<qint64> dosDate(QStringView date, QStringView time)
    {
        const QString text = dosDateText(date, time);
        if (const auto found = m_dosDates.constFind(text); found != m_dosDates.cend())
            return *found;
        std::optional<qint64> result;
        if (const std::optional<LocalTime> common = commonDOSDate(date, time))
            result = localMoment(*common);
        for (std::size_t t = 0; t < dosTimePatterns.size() && !result; ++t) {
            for (std::size_t d = 0; d < dosDatePatterns.size() && !result; ++d) {
                // Row by time pattern, column by date pattern: hh:mma (2) with MM-dd-yy (0) is 2 *
                // 7 + 0 = 14.
                const std::size_t index = t * dosDatePatterns.size() + d;
                // Made on first use. A formatter that could not be made leaves the slot empty,
                // counts as no match and is attempted again next time.
                if (!m_dos[index]) {
                    m_dos[index] = makeFormatter(icu::UnicodeString(dosDatePatterns[d]) + u' '
                        + icu::UnicodeString(dosTimePatterns[t]));
                }
                result = parseWhole(m_dos[index].get(), text);
            }
        }
        remember(m_dosDates, text, result);
        return result;
    }

private:
    /// The moment of a local time, or absent when a field is out of range for its month.
    std::optional<qint64> localMoment(const LocalTime &time)
    {
        icu::GregorianCalendar *calendar = localCalendar();
        if (!calendar)
            return std::nullopt;
        // The calendar is shared between calls, so fields left from the last one, milliseconds
        // included, must go first.
        calendar->clear();
        calendar->set(time.year, time.month, time.day, time.hour, time.minute, 0);
        UErrorCode status = U_ZERO_ERROR;
        // set only stores the fields; the strict check happens here, so a day such as 30 February
        // fails in status.
        const UDate moment = calendar->getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return qint64(moment);
    }

    /// A strict calendar like the formatters' own.
    icu::GregorianCalendar *localCalendar()
    {
        if (!m_calendar) {
            m_calendar = makeCalendar();
            if (m_calendar)
                m_calendar->setLenient(false);
        }
        return m_calendar.get();
    }

    static const icu::SimpleDateFormat *formatter(
        std::unique_ptr<icu::SimpleDateFormat> &slot, const char16_t *pattern)
    {
        if (!slot)
            slot = makeFormatter(icu::UnicodeString(pattern));
        return slot.get();
    }

    template<typename Value>
    static void remember(QHash<QString, Value> &cache, const QString &text, const Value &value)
    {
        // Drops everything rather than tracking age; entries are only a shortcut and are computed
        // again on demand.
        if (cache.size() >= cacheLimit)
            cache.clear();
        cache.insert(text, value);
    }

    /// The local calendar year of the moment; the bounds of the year last seen are kept so
    /// that most calls only compare two numbers.
    int currentYear(qint64 nowMs)
    {
        // Both bounds start at 0, an empty range, so the first call falls through. In UTC the
        // range for 2025 is 1735689600000 up to, not including, 1767225600000.
        if (nowMs >= m_yearStart && nowMs < m_nextYearStart)
            return m_year;
        m_year = localYear(nowMs);
        // localYear takes the default zone anew, while m_calendar keeps the one it was made with;
        // if the two disagree, these bounds could give a wrong year.
        const std::optional<qint64> start = localMoment({m_year, UCAL_JANUARY, 1, 0, 0});
        const std::optional<qint64> next = localMoment({m_year + 1, UCAL_JANUARY, 1, 0, 0});
        // Keep the bounds only when they agree with the year read from the moment itself.
        if (start && next && localYear(*start) == m_year && localYear(*next - 1) == m_year
            && nowMs >= *start && nowMs < *next) {
            m_yearStart = *start;
            m_nextYearStart = *next;
        } else {
            // An empty range makes the next call work the year out again.
            m_yearStart = m_nextYearStart = 0;
        }
        return m_year;
    }

    std::unique_ptr<icu::SimpleDateFormat> m_unixYear;
    std::unique_ptr<icu::SimpleDateFormat> m_unixTime;
    std::array<std::unique_ptr<icu::SimpleDateFormat>, dosCombinationCount> m_dos;
    std::unique_ptr<icu::GregorianCalendar> m_calendar;
    QHash<QString, std::optional<qint64>> m_unixYearDates;
    QHash<QString, TimeOfDayDates> m_unixTimeDates;
    QHash<QString, std::optional<qint64>> m_dosDates;
    int m_year = 0;
    qint64 m_yearStart = 0;
    qint64 m_nextYearStart = 0;
};

DateParsers &dateParsers()
{
    // The formatters and tables are changed without locks, which holds only because each thread
    // gets its own object.
    thread_local DateParsers parsers;
    return parsers;
}

std::optional<QDateTime> fastListingDate(
    QStringView month, QStringView day, QStringView timeOrYear, qint64 nowMs)
{
    // A colon tells a time from a year: "14:30" goes to the time branch, "2024" to the year one.
    if (!timeOrYear.contains(u':'))
        return moment(dateParsers().unixYearDate(month, day, timeOrYear));
    // Gives a date in any case, since unreadable text becomes nowMs; the year branch can return
    // nothing.
    return moment(dateParsers().unixTimeOfDayDate(month, day, timeOrYear, nowMs));
}

} // namespace

std::optional<QDateTime> parseListingDate(
    QStringView month, QStringView day, QStringView timeOrYear)
{
    return fastListingDate(month, day, timeOrYear, QDateTime::currentMSecsSinceEpoch());
}

std::optional<QDateTime> parseListingDate(
    QStringView month, QStringView day, QStringView timeOrYear, const QDateTime &now)
{
    return fastListingDate(month, day, timeOrYear, now.toMSecsSinceEpoch());
}

std::optional<QDateTime> parseDOSDate(QStringView date, QStringView time)
{
    return moment(dateParsers().dosDate(date, time));
}

namespace ReferenceDates {

// Applies the rule of unixTimeOfDayDate with formatters made for this call, so no parsed result
// carries over between calls.
std::optional<QDateTime> parseListingDate(
    QStringView month, QStringView day, QStringView timeOrYear, const QDateTime &now)
{
    const QString text = unixDateText(month, day, timeOrYear);
    if (!timeOrYear.contains(u':'))
        return moment(parseWhole(makeFormatter(icu::UnicodeString(unixYearPattern)).get(), text));
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const int year = localYear(nowMs);
    const auto parser = makeFormatter(icu::UnicodeString(unixTimePattern));
    const std::optional<qint64> inYear = parseWhole(parser.get(), withYear(text, year));
    if (!inYear)
        return moment(nowMs);
    // The previous year is parsed only when it is needed; if it has no such date, the current
    // year's reading stands.
    if (*inYear - nowMs > oneDayMs) {
        if (const std::optional<qint64> before = parseWhole(parser.get(), withYear(text, year - 1)))
            return moment(*before);
    }
    return moment(*inYear);
}

// Tries the pairs in the order dosDate uses, building each formatter anew: 56 of them for text
// that matches none.
std::optional<QDateTime> parseDOSDate(QStringView date, QStringView time)
{
    const QString text = dosDateText(date, time);
    for (const char16_t *timePattern : dosTimePatterns) {
        for (const char16_t *datePattern : dosDatePatterns) {
            const auto parser = makeFormatter(
                icu::UnicodeString(datePattern) + u' ' + icu::UnicodeString(timePattern));
            if (const std::optional<qint64> result = parseWhole(parser.get(), text))
                return moment(*result);
        }
    }
    return std::nullopt;
}

} // namespace ReferenceDates

} // namespace Orvanta::Private
