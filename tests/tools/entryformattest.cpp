/*
 * Pins the text printed for a remote entry: names go through an escape for control characters and
 * backslashes, times are given in the local zone. The second test changes the process-wide TZ
 * variable, so tzset() has to follow each change and the expectations hold only in the order
 * written.
 */
#include <ctime>

#include <QDateTime>

#include <gtest/gtest.h>

#include "orvanta-ftp/entryformat.h"

using namespace Orvanta;
using namespace Orvanta::Tool;
using namespace Qt::StringLiterals;

namespace {

TEST(EscapedName, ControlCharactersAndBackslash)
{
    // The row of \x1f, \x20, \x7e and \x7f pins both edges: space and ~ pass as they are, their
    // neighbours are escaped.
    const std::pair<QString, QString> cases[] = {
        {u"plain name.txt"_s, u"plain name.txt"_s}, {u"a\\b"_s, u"a\\\\b"_s},
        {u"\\x41"_s, u"\\\\x41"_s}, // an escape-looking name stays distinguishable
        {QString(QChar(u'\0')) + u"nul"_s, u"\\x00nul"_s}, {u"tab\there"_s, u"tab\\x09here"_s},
        {u"line\nbreak\r"_s, u"line\\x0abreak\\x0d"_s},
        {u"\x1b[31mred\x1b[0m"_s, u"\\x1b[31mred\\x1b[0m"_s},
        {u"\x1f\x20\x7e\x7f"_s, u"\\x1f ~\\x7f"_s},
        {u"c1 \u0080\u009b\u009f end"_s, u"c1 \\x80\\x9b\\x9f end"_s},
        {u"\u00a0h\u00e9llo \u4e16\U0001F600"_s, u"\u00a0h\u00e9llo \u4e16\U0001F600"_s},
        {u"\u2028\u202e"_s, u"\u2028\u202e"_s}, // not control characters (C0, DEL, C1)
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(escapedForTerminal(name), expected) << name.toStdString();
}

// The time is shown in the local zone with its offset.
TEST(EntryLine, FieldsAndLocalTimeWithOffset)
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QDateTime winter(QDate(2024, 3, 7), QTime(13, 30), Qt::UTC);
    const QDateTime summer(QDate(2024, 7, 1), QTime(22, 15, 9), Qt::UTC);
    EXPECT_EQ(localTimestamp(winter), u"2024-03-07T14:30:00+01:00"_s);
    // 22:15:09 UTC plus the two hours of summer time passes midnight, so the date moves on to 2
    // July.
    EXPECT_EQ(localTimestamp(summer), u"2024-07-02T00:15:09+02:00"_s);
    EXPECT_EQ(entryLine({u"docs"_s, RemoteEntry::Kind::directory, 4096, winter}),
        u"d 4096 2024-03-07T14:30:00+01:00 docs"_s);
    // An absent size or time prints as -, which keeps the name the fourth field.
    EXPECT_EQ(entryLine({u"two words\x1b"_s, RemoteEntry::Kind::file, std::nullopt, std::nullopt}),
        u"- - - two words\\x1b"_s);
    qputenv("TZ", "America/St_Johns"); // a zone behind UTC by hours and a half
    tzset();
    EXPECT_EQ(localTimestamp(winter), u"2024-03-07T10:00:00-03:30"_s);
    qputenv("TZ", "UTC");
    tzset();
    EXPECT_EQ(localTimestamp(winter), u"2024-03-07T13:30:00+00:00"_s);
}

} // namespace
