/*
 * Holds character and number rules for text: strict decimal parsing, whitespace tests and
 * trimming. The character tests take whole code points and ask ICU for Unicode properties, so the
 * trimming joins surrogate pairs before it calls them.
 */
#include "common/textrules.h"

#include <limits>

#include <unicode/uchar.h>

namespace Orvanta {

std::optional<qint64> parseDecimalInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Empty text or a lone sign is not a number.
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so that the minimum value fits.
    qint64 value = 0;
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, so that nothing overflows. The minimum is
        // -9223372036854775808: once the value is -922337203685477580, a further digit of 8 still
        // fits and 9 does not.
        if (value < minimum / 10 || (value == minimum / 10 && digit > -(minimum % 10)))
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is
    // refused.
    if (value == minimum)
        return std::nullopt;
    return -value;
}

bool isHorizontalWhitespace(char32_t codePoint)
{
    if (codePoint == U'\t' || codePoint == U' ')
        return true;
    // The remaining ASCII characters, line breaks among them, are not horizontal space and need no
    // ICU lookup.
    if (codePoint < 0x80)
        return false;
    return u_charType(static_cast<UChar32>(codePoint)) == U_SPACE_SEPARATOR;
}

QString trimHorizontalWhitespace(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        // An unpaired surrogate is tested alone; it is no space, so trimming stops there.
        const bool pair
            = begin + 1 < end && text[begin].isHighSurrogate() && text[begin + 1].isLowSurrogate();
        const char32_t cp
            = pair ? QChar::surrogateToUcs4(text[begin], text[begin + 1]) : text[begin].unicode();
        if (!isHorizontalWhitespace(cp))
            break;
        begin += pair ? 2 : 1;
    }
    while (end > begin) {
        // The check against begin keeps the pair inside what the first loop left.
        const bool pair
            = end - 2 >= begin && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate();
        const char32_t cp
            = pair ? QChar::surrogateToUcs4(text[end - 2], text[end - 1]) : text[end - 1].unicode();
        if (!isHorizontalWhitespace(cp))
            break;
        end -= pair ? 2 : 1;
    }
    return text.sliced(begin, end - begin).toString();
}

// Unlike isHorizontalWhitespace(), this accepts line breaks as well.
bool isUnicodeWhitespace(char32_t codePoint)
{
    return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_WHITE_SPACE);
}

bool isNumericCharacter(char32_t codePoint)
{
    if (codePoint >= U'0' && codePoint <= U'9')
        return true;
    if (codePoint < 0x80)
        return false;
    // Covers more than decimal digits: fractions such as "½" and Roman numeral characters count
    // too.
    return u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace Orvanta
