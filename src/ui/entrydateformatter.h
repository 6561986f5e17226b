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
/// day, without a time of day ("Mar 7, 2024" in US English). Keeps one formatter per locale.
class EntryDateFormatter final
{
public:
    /// A locale name such as "en_US"; the user's locale when empty.
    explicit EntryDateFormatter(const QString &localeName = {});
    ~EntryDateFormatter();

    EntryDateFormatter(const EntryDateFormatter &) = delete;
    EntryDateFormatter &operator=(const EntryDateFormatter &) = delete;

    QString format(const QDateTime &moment) const;

private:
    std::unique_ptr<icu::DateFormat> m_format;
};

} // namespace Orvanta
