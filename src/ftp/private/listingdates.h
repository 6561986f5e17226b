#pragma once

#include <optional>

#include <QDateTime>
#include <QStringView>

namespace Orvanta::Private {

// The moments returned here are in UTC (Qt::UTC); the listing's clock is read in the local
// time zone. A two-digit year is placed in 1969 to 2068. Month names match in any case. The
// DOS time patterns are 12-hour ones: an hour of 13 to 23 without AM or PM gives no date.

/// The date of a Unix listing line: "MMM d yyyy" when the third part is a year (absent when
/// unreadable), else "MMM d HH:mm" in the current year, or the year before when that date
/// lies more than one day after now; an unreadable time of day gives now itself.
std::optional<QDateTime> parseListingDate(
    QStringView month, QStringView day, QStringView timeOrYear);
/// The same, read against the given present moment.
std::optional<QDateTime> parseListingDate(
    QStringView month, QStringView day, QStringView timeOrYear, const QDateTime &now);

/// The date of a DOS listing line: the first of the fixed date and time pattern pairs that
/// reads the whole of "date time", or absent.
std::optional<QDateTime> parseDOSDate(QStringView date, QStringView time);

/// The plain reading of the two operations above: a fresh ICU formatter for every attempt,
/// no cache and no shortcut. The fast operations must give exactly what these give.
namespace ReferenceDates {
std::optional<QDateTime> parseListingDate(
    QStringView month, QStringView day, QStringView timeOrYear, const QDateTime &now);
std::optional<QDateTime> parseDOSDate(QStringView date, QStringView time);
} // namespace ReferenceDates

} // namespace Orvanta::Private
