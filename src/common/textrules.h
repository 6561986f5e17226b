#pragma once

#include <optional>

#include <QString>
#include <QStringView>

namespace Orvanta {

/// @brief Reads a decimal integer: an optional single "+" or "-", then one or more ASCII
/// digits and nothing else. Overflow of a signed 64-bit value gives no value.
std::optional<qint64> parseDecimalInteger(QStringView text);

/// True for the tab and every Unicode space separator (general category Zs).
/// Line breaks are not white space under this rule.
bool isHorizontalWhitespace(char32_t codePoint);

/// Removes tabs and Unicode space separators from both ends; line breaks stay.
QString trimHorizontalWhitespace(QStringView text);

/// True for every code point with the Unicode White_Space property.
bool isUnicodeWhitespace(char32_t codePoint);

/// True for a code point with a Unicode numeric type (decimal, digit or numeric).
bool isNumericCharacter(char32_t codePoint);

} // namespace Orvanta
