#pragma once

#include <memory>

#include <QDateTime>
#include <QString>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

namespace Orvanta {

/// @brief Writes a modification date in a locale's own order of year, abbreviated month and
/// day, without a time of day ("Mar 7, 2024" in US English), and the full date with the
/// time of day ("Thursday, March 7, 2024 at 2:30 PM"); a time the server gave exactly with
/// the time to the second as well ("Mar 7, 2024, 2:30:05 PM"), in the local time zone.
/// Keeps one formatter per pattern.
class EntryDateFormatter final
{
public:
    /// A locale name such as "en_US"; the user's locale when empty.
    explicit EntryDateFormatter(const QString &localeName = {});
    ~EntryDateFormatter();

    EntryDateFormatter(const EntryDateFormatter &) = delete;
    EntryDateFormatter &operator=(const EntryDateFormatter &) = delete;

    QString format(const QDateTime &moment) const;
    QString formatWithTime(const QDateTime &moment) const;
    QString formatToTheSecond(const QDateTime &moment) const;
    QString formatWithTimeToTheSecond(const QDateTime &moment) const;

private:
    std::unique_ptr<icu::DateFormat> m_format;
    std::unique_ptr<icu::DateFormat> m_formatWithTime;
    std::unique_ptr<icu::DateFormat> m_formatToTheSecond;
    std::unique_ptr<icu::DateFormat> m_formatWithTimeToTheSecond;
};

} // namespace Orvanta
