/*
 * Formats dates through ICU, which knows each locale's field order. The constructor builds the
 * formatter once, and format reuses it; if any ICU step fails, m_format stays null and format
 * falls back to Qt's short date.
 */
#include "ui/entrydateformatter.h"

#include <QLocale>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace Orvanta {

namespace {

QString toQString(const icu::UnicodeString &text)
{
    // The length is passed because ICU's buffer need not end in a NUL. Both sides hold UTF-16, and
    // QString makes its own copy.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

EntryDateFormatter::EntryDateFormatter(const QString &localeName)
{
    const QString name = localeName.isEmpty() ? QLocale().name() : localeName;
    const icu::Locale locale(name.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return;
    // The skeleton names only the wanted fields; the generator picks their order and punctuation,
    // such as "MMM d, y" for US English.
    const icu::UnicodeString pattern = generator->getBestPattern(u"yMMMd", status);
    if (U_FAILURE(status))
        return;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return;
    m_format = std::move(format);
}

// Defined here because the header only forward-declares DateFormat, and unique_ptr needs the full
// type to delete it.
EntryDateFormatter::~EntryDateFormatter() = default;

QString EntryDateFormatter::format(const QDateTime &moment) const
{
    if (!m_format || !moment.isValid())
        return QLocale().toString(moment.date(), QLocale::ShortFormat);
    icu::UnicodeString text;
    m_format->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), text);
    return toQString(text);
}

} // namespace Orvanta
