/*
 * Checks two text helpers, each with a table of inputs: reading a decimal integer that must fill
 * the whole text, and trimming blanks at both ends without touching line breaks.
 */
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "common/textrules.h"

using namespace Orvanta;

namespace {

struct IntegerCase
{
    const char16_t *text;
    // Holds nothing where the text must be refused, which keeps a refusal apart from a number that
    // was read.
    std::optional<qint64> expected;
};

class ParseDecimalIntegerTest : public testing::TestWithParam<IntegerCase>
{
};

TEST_P(ParseDecimalIntegerTest, ReadsOnlyWholeDecimalIntegers)
{
    EXPECT_EQ(parseDecimalInteger(QStringView(GetParam().text)), GetParam().expected)
        << QString::fromUtf16(GetParam().text).toStdString();
}

// The limits are tried from both sides: 9223372036854775808 is one too large and refused, but fits
// with a minus sign. Spaces, a second sign and digits from other scripts are refused too.
INSTANTIATE_TEST_SUITE_P(Table, ParseDecimalIntegerTest,
    testing::Values(IntegerCase {u"21", 21}, IntegerCase {u"+21", 21}, IntegerCase {u"021", 21},
        IntegerCase {u"-1", -1}, IntegerCase {u"", std::nullopt},
        IntegerCase {u" 21", std::nullopt}, IntegerCase {u"2 1", std::nullopt},
        IntegerCase {u"21a", std::nullopt}, IntegerCase {u"+", std::nullopt},
        IntegerCase {u"+-1", std::nullopt}, IntegerCase {u"\u0662\u0661", std::nullopt},
        IntegerCase {u"9223372036854775807", std::numeric_limits<qint64>::max()},
        IntegerCase {u"9223372036854775808", std::nullopt},
        IntegerCase {u"-9223372036854775808", std::numeric_limits<qint64>::min()}));

struct TrimCase
{
    const char16_t *text;
    const char16_t *expected;
};

class TrimHorizontalWhitespaceTest : public testing::TestWithParam<TrimCase>
{
};

TEST_P(TrimHorizontalWhitespaceTest, TrimsTabsAndSpaceSeparatorsButKeepsLineBreaks)
{
    EXPECT_EQ(trimHorizontalWhitespace(QStringView(GetParam().text)),
        QString::fromUtf16(GetParam().expected));
}

// A line break stops the trimming, so the blanks inside "\n name \n" stay. No-break and
// ideographic spaces count as blanks, and a text of blanks alone becomes empty.
INSTANTIATE_TEST_SUITE_P(Table, TrimHorizontalWhitespaceTest,
    testing::Values(TrimCase {u"\tname\t", u"name"}, TrimCase {u"\u00A0name\u00A0", u"name"},
        TrimCase {u"\u3000name\u3000", u"name"}, TrimCase {u" a b ", u"a b"},
        TrimCase {u"name\n", u"name\n"}, TrimCase {u"\n name \n", u"\n name \n"},
        TrimCase {u" \t\u00A0 ", u""}));

} // namespace
