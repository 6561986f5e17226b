/*
 * Turns a moment into text with ICU formatters that are built once, in the constructor. A skeleton
 * names only the wanted fields, and the pattern generator gives them the locale's order and
 * punctuation. A step that fails leaves its formatter null; the public methods then fall back to
 * QLocale, as they do for an invalid moment, so no caller has to handle an ICU error.
 */
#include "ui/browser/entrydateformatter.h"

#include <QLocale>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace Orvanta {

namespace {

// Both sides hold UTF-16, so the cast is enough. The length is passed because getBuffer() promises
// no terminating null, and QString copies the characters, so the source may go away.
QString toQString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

std::unique_ptr<icu::DateFormat> makeFormat(
    icu::DateTimePatternGenerator &generator, const icu::Locale &locale, const char16_t *skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator.getBestPattern(skeleton, status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    return format;
}

// Qt and ICU both count milliseconds since 1970 in UTC, so the number passes unchanged.
QString formatted(const icu::DateFormat &format, const QDateTime &moment)
{
    icu::UnicodeString text;
    format.format(static_cast<UDate>(moment.toMSecsSinceEpoch()), text);
    return toQString(text);
}

} // namespace

EntryDateFormatter::EntryDateFormatter(const QString &localeName)
{
    const QString name = localeName.isEmpty() ? QLocale().name() : localeName;
    const icu::Locale locale(name.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    // Without a generator all four formatters stay null and each method uses its fallback.
    if (U_FAILURE(status))
        return;
    m_format = makeFormat(*generator, locale, u"yMMMd");
    // In a skeleton, j asks for the locale's own hour cycle: half past two is 2:30 PM in US
    // English and 14:30 in German.
    m_formatWithTime = makeFormat(*generator, locale, u"yMMMMEEEEdjmm");
    m_formatToTheSecond = makeFormat(*generator, locale, u"yMMMdjmmss");
    m_formatWithTimeToTheSecond = makeFormat(*generator, locale, u"yMMMMEEEEdjmmss");
}

// Defined here because the header only declares icu::DateFormat, and unique_ptr needs the complete
// type to delete it.
EntryDateFormatter::~EntryDateFormatter() = default;

QString EntryDateFormatter::format(const QDateTime &moment) const
{
    if (!m_format || !moment.isValid())
        return QLocale().toString(moment.date(), QLocale::ShortFormat);
    return formatted(*m_format, moment);
}

QString EntryDateFormatter::formatWithTime(const QDateTime &moment) const
{
    if (!m_formatWithTime || !moment.isValid())
        return QLocale().toString(moment, QLocale::LongFormat);
    return formatted(*m_formatWithTime, moment);
}

QString EntryDateFormatter::formatToTheSecond(const QDateTime &moment) const
{
    if (!m_formatToTheSecond || !moment.isValid())
        return QLocale().toString(moment.toLocalTime(), QLocale::ShortFormat);
    return formatted(*m_formatToTheSecond, moment);
}

QString EntryDateFormatter::formatWithTimeToTheSecond(const QDateTime &moment) const
{
    if (!m_formatWithTimeToTheSecond || !moment.isValid())
        return QLocale().toString(moment.toLocalTime(), QLocale::LongFormat);
    return formatted(*m_formatWithTimeToTheSecond, moment);
}

} // namespace Orvanta
