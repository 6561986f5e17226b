/*
 * Runs hand-written listing lines, split-up streams and captured server output through the listing
 * parser and compares the resulting entries with expected ones. Small builders make an expected
 * entry and then add flags to it, so a table row reads as one nested expression. The Unix tables
 * strip permissions, owner and group before comparing, and a separate table checks those three.
 * Most dates carry a year, which keeps results independent of the day the tests run; the captured
 * listings hold one exception, checked on its own. Those captured files are found through the
 * ORVANTA_TEST_SUPPORT_DIR environment variable.
 */
#include <algorithm>
#include <ctime>
#include <utility>

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include "ftp/private/listingparser.h"
#include "remote/remoteentry.h"

using namespace Orvanta;
using namespace Orvanta::Private;
using namespace Qt::StringLiterals;

namespace {

// The dates below are written in UTC; pin the zone before ICU first reads it.
class UtcZone final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Changing the variable alone is not enough: tzset() makes the C library read TZ again, so
        // both steps are needed, in this order.
        qputenv("TZ", "UTC");
        tzset();
    }
};
// Registered during static initialisation, so GoogleTest runs SetUp before the first test.
// GoogleTest takes ownership of the object and deletes it, so it must not be deleted here as well.
[[maybe_unused]] const auto *const utcZone = ::testing::AddGlobalTestEnvironment(new UtcZone);

// Built with Qt::UTC, so an expected moment does not depend on the TZ setting. The parser's own
// readings do, which is why the zone is pinned above.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// Sets the four values that the text form in describe() also shows. The day-only and link flags
// are added by toTheDay() and symbolicLink(), which take the entry by value and return the changed
// copy, so the calls can be nested.
RemoteEntry entry(const QString &name, RemoteEntry::Kind kind, std::optional<qint64> size,
    std::optional<QDateTime> modified)
{
    return RemoteEntry {name, kind, size, std::move(modified)};
}

/// An entry of a line with a year in place of the time of day: its time is known to the day.
RemoteEntry toTheDay(RemoteEntry entry)
{
    entry.modifiedOnlyToTheDay = true;
    return entry;
}

// The name is expected to keep the arrow and the target, as in "link -> small.txt", and the second
// flag records that. The kind stays what the caller passed, which is file in these tables.
RemoteEntry symbolicLink(RemoteEntry entry)
{
    entry.isSymbolicLink = true;
    entry.nameCarriesLinkTarget = true;
    return entry;
}

/// The entry without what the permission field and the owner and group columns give, which
/// the permission table checks on its own.
RemoteEntry withoutOwnership(RemoteEntry entry)
{
    // Resets to the state entry() leaves these in. Clearing gives a null QString, which compares
    // equal to an empty one.
    entry.permissions.reset();
    entry.owner.clear();
    entry.group.clear();
    return entry;
}

// Passes an absent entry through as absent, so a dropped line is still told apart from an entry
// that merely lost its ownership fields.
std::optional<RemoteEntry> withoutOwnership(const std::optional<RemoteEntry> &entry)
{
    return entry ? std::optional<RemoteEntry>(withoutOwnership(*entry)) : std::nullopt;
}

constexpr auto file = RemoteEntry::Kind::file;
constexpr auto directory = RemoteEntry::Kind::directory;

// One listing line and the entry it must give; an absent expected value means that the line is
// dropped. In the Unix table the expected entry has no permissions, owner or group, because the
// test strips them from the actual one.
struct LineCase
{
    const char *label;
    QString line;
    std::optional<RemoteEntry> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// LineCase. Without it a failing case would be shown as raw bytes instead of its label.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.label;
}

// Gives readable text for failure messages, for example
// "notes.txt|file|1234|2019-01-05T00:00:00Z". An absent size gives "-" and a size of zero gives
// "0", so the two stay distinct. The flags, permissions and ownership are not part of the text, so
// equal text does not prove equal entries.
QString describe(const std::optional<RemoteEntry> &e)
{
    if (!e)
        return QStringLiteral("no entry");
    // The four values go in through a single arg() call, so a name that itself contains "%2" is
    // not expanded by a later replacement.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(e->name, rawValue(e->kind), e->size ? QString::number(*e->size) : QStringLiteral("-"),
            e->modified ? e->modified->toUTC().toString(Qt::ISODate) : QStringLiteral("-"));
}

// Lines in the Unix form, each given to parseListing on its own so that the DOS fallback
// and the line trimming take part.
class UnixLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(UnixLine, ParsesAsListed)
{
    const LineCase &c = GetParam();
    const QList<RemoteEntry> entries = parseListing(c.line.toUtf8());
    const std::optional<RemoteEntry> actual = withoutOwnership(
        entries.isEmpty() ? std::nullopt : std::optional<RemoteEntry>(entries.first()));
    // The lines above look at the first entry alone, so a line that wrongly gave two entries would
    // go unnoticed without this check.
    EXPECT_LE(entries.size(), 1);
    EXPECT_EQ(describe(actual).toStdString(), describe(c.expected).toStdString());
    // The text comparison before this one gives a readable difference; this one compares the
    // values themselves, beyond what the text shows.
    EXPECT_EQ(actual, c.expected);
}

// A bad size or date leaves that value absent and keeps the entry, while a permission field of the
// wrong shape drops the line. The size 9223372036854775808 is one more than a qint64 can hold.
// With the group missing, the eight leading fields become "-rw-r--r--", "1", "owner", "1", "Jan",
// "5", "2019" and "f", which leaves nothing for the name. The "Foo" row has no toTheDay(), since
// without a date there is no precision to record.
INSTANTIATE_TEST_SUITE_P(Cases, UnixLine,
    ::testing::Values(
        LineCase {"plain file", u"-rw-r--r-- 1 owner group 1234 Jan 5 2019 notes.txt"_s,
            toTheDay(entry(u"notes.txt"_s, file, 1234, utc(2019, 1, 5)))},
        LineCase {"runs of blanks, two-word name",
            u"-rw-r--r--    1 owner    group      77   Jan  5   2019   two words  "_s,
            toTheDay(entry(u"two words"_s, file, 77, utc(2019, 1, 5)))},
        LineCase {"inner blanks of the name kept", u"-rw-r--r-- 1 o g 1 Jan 5 2019 a  b\tc"_s,
            toTheDay(entry(u"a  b\tc"_s, file, 1, utc(2019, 1, 5)))},
        LineCase {"directory keeps its size", u"drwxr-xr-x 2 o g 4096 Jun 01 2020 docs"_s,
            toTheDay(entry(u"docs"_s, directory, 4096, utc(2020, 6, 1)))},
        LineCase {"symbolic link is a file named with its target, marked as a link",
            u"lrwxrwxrwx 1 o g 9 Mar 07 2024 link -> small.txt"_s,
            symbolicLink(toTheDay(entry(u"link -> small.txt"_s, file, 9, utc(2024, 3, 7))))},
        LineCase {"other type characters give files", u"crw-rw---- 1 o g 0 Jan 5 2019 tty0"_s,
            toTheDay(entry(u"tty0"_s, file, 0, utc(2019, 1, 5)))},
        LineCase {"non-numeric size is absent", u"-rw-r--r-- 1 o g 12k Jan 5 2019 big"_s,
            toTheDay(entry(u"big"_s, file, std::nullopt, utc(2019, 1, 5)))},
        LineCase {"signed size reads", u"-rw-r--r-- 1 o g +12 Jan 5 2019 f"_s,
            toTheDay(entry(u"f"_s, file, 12, utc(2019, 1, 5)))},
        LineCase {"size past 64 bits is absent",
            u"-rw-r--r-- 1 o g 9223372036854775808 Jan 5 2019 f"_s,
            toTheDay(entry(u"f"_s, file, std::nullopt, utc(2019, 1, 5)))},
        LineCase {"unreadable year date is absent", u"-rw-r--r-- 1 o g 1 Foo 5 2019 f"_s,
            entry(u"f"_s, file, 1, std::nullopt)},
        LineCase {"non-ASCII name and owner",
            u"-rw-r--r-- 1 jörg gruppe 1 Feb 29 2024 héllo wörld.txt"_s,
            toTheDay(entry(u"héllo wörld.txt"_s, file, 1, utc(2024, 2, 29)))},
        LineCase {"no-break space separates fields", u"-rw-r--r--\u00A01 o g 3 Jan 5 2019 x"_s,
            toTheDay(entry(u"x"_s, file, 3, utc(2019, 1, 5)))},
        LineCase {"dot is dropped", u"drwxr-xr-x 2 o g 4096 Jan 5 2019 ."_s, std::nullopt},
        LineCase {"dot-dot is dropped", u"drwxr-xr-x 2 o g 4096 Jan 5 2019 .."_s, std::nullopt},
        LineCase {"nine-character permissions", u"-rw-r--r- 1 o g 1 Jan 5 2019 f"_s, std::nullopt},
        LineCase {
            "eleven-character permissions", u"-rw-r--r--+ 1 o g 1 Jan 5 2019 f"_s, std::nullopt},
        LineCase {
            "type character outside the set", u"xrw-r--r-- 1 o g 1 Jan 5 2019 f"_s, std::nullopt},
        LineCase {"combining mark makes the first character not d",
            u"d\u0301rwxr-xr-x 2 o g 1 Jan 5 2019 f"_s, std::nullopt},
        LineCase {"ten characters counted as clusters, not code units",
            u"-rw-r--r-\u00E9\u0301 1 o g 1 Jan 5 2019 f"_s,
            toTheDay(entry(u"f"_s, file, 1, utc(2019, 1, 5)))},
        LineCase {"missing group shifts the date and drops a one-word name",
            u"-rw-r--r-- 1 owner 1 Jan 5 2019 f"_s, std::nullopt},
        LineCase {"total line matches neither form", u"total 42"_s, std::nullopt}));

// A permission field and the mode bits it must give. An absent mode means the field could not be
// read as bits, not that the line is dropped.
struct PermissionCase
{
    const char *field;
    std::optional<int> mode;
};

// The permission field read into mode bits, with set-id and sticky letters in either case;
// a place holding what it cannot hold leaves the mode unknown but the entry stays.
TEST(UnixLinePermissions, ModeOwnerAndGroupAsListed)
{
    // The first character is the type and adds no bits. A lower-case s or t stands for the special
    // bit plus execute, a capital for the special bit alone: "-rwsr-xr-x" gives 04755, while
    // "-rwSr--r--" gives 04644. The letters are bound to their places, so an s in the last place
    // or a t in the owner's place leaves the mode unknown.
    const PermissionCase cases[] = {
        {"-rw-r--r--", 0644},
        {"drwxr-xr-x", 0755},
        {"----------", 0},
        {"-rwxrwxrwx", 0777},
        {"-rwsr-xr-x", 04755},
        {"-rwSr--r--", 04644},
        {"-rwxr-sr-x", 02755},
        {"-rw-r-Sr--", 02644},
        {"drwxrwxrwt", 01777},
        {"drwxrwxrwT", 01776},
        {"-rwsr-sr-t", 07755},
        {"lrwxrwxrwx", 0777},
        {"-rwxr-xr-s", std::nullopt},
        {"-rwtr--r--", std::nullopt},
        {"-r-wr--r--", std::nullopt},
        {"-rw-r--r-?", std::nullopt},
        {"-rw-r--r-X", std::nullopt},
    };
    for (const PermissionCase &c : cases) {
        SCOPED_TRACE(c.field);
        const QList<RemoteEntry> entries = parseListing(
            QByteArray(c.field) + " 1 jörg web-team 12 Jan 5 2019 name with space\r\n");
        // The checks below index the first entry, so the test has to stop here if there is none.
        // The trace set above names the field that failed.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].permissions, c.mode);
        EXPECT_EQ(entries[0].owner, u"jörg"_s);
        EXPECT_EQ(entries[0].group, u"web-team"_s);
        EXPECT_EQ(entries[0].name, u"name with space"_s);
    }
    // Ten clusters that are not ten code units are still a Unix line, of unknown mode.
    const QList<RemoteEntry> clusters
        = parseListing(u"-rw-r--r-\u00E9\u0301 1 o g 1 Jan 5 2019 f"_s.toUtf8());
    ASSERT_EQ(clusters.size(), 1);
    // The field has eleven code units but ten clusters, because the last letter carries a
    // combining mark. It passes the length test, yet that last cluster is no permission letter, so
    // no mode can be given.
    EXPECT_EQ(clusters[0].permissions, std::nullopt);
    // Names shared from line to line stay each line's own.
    const QList<RemoteEntry> two = parseListing("-rw-r--r-- 1 ann web 1 Jan 5 2019 a\n"
                                                "-rw-r--r-- 1 bob web 1 Jan 5 2019 b\n");
    ASSERT_EQ(two.size(), 2);
    // The owners differ while the group repeats, so a name carried over wrongly from the first
    // line would show up in the second pair.
    EXPECT_EQ(std::pair(two[0].owner, two[0].group), std::pair(u"ann"_s, u"web"_s));
    EXPECT_EQ(std::pair(two[1].owner, two[1].group), std::pair(u"bob"_s, u"web"_s));
    // DOS lines name neither.
    const QList<RemoteEntry> dos = parseListing("10-15-23 02:30PM 12 report.txt");
    ASSERT_EQ(dos.size(), 1);
    EXPECT_EQ(dos[0].permissions, std::nullopt);
    EXPECT_TRUE(dos[0].owner.isEmpty() && dos[0].group.isEmpty());
}

// Lines in the DOS form.
class DOSLine : public ::testing::TestWithParam<LineCase>
{
};

// Takes each line down two paths: straight into the DOS line reader, and through parseListing,
// where the Unix form takes part too. A DOS line mistaken for a Unix one would fail in the second
// path alone.
TEST_P(DOSLine, ParsesAsListed)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(
        describe(parseDOSListingLine(c.line)).toStdString(), describe(c.expected).toStdString());
    const QList<RemoteEntry> entries = parseListing(c.line.toUtf8());
    EXPECT_EQ(
        entries.isEmpty() ? std::nullopt : std::optional<RemoteEntry>(entries.first()), c.expected);
}

// Two stages show here. The line test looks at the shape of the date and time and drops the line
// on failure, as for hour 24 or a date of two pieces. A line that passes can still hold an
// unreadable date, as with 14:30 or 99.99.99, and then the entry stays without one. Directories
// have no size, because the marker stands in the size column, and "." is dropped as a directory
// but kept as a file.
INSTANTIATE_TEST_SUITE_P(Cases, DOSLine,
    ::testing::Values(
        LineCase {"directory with a two-word name",
            u"10-15-23  02:30PM       <DIR>          My Documents"_s,
            entry(u"My Documents"_s, directory, std::nullopt, utc(2023, 10, 15, 14, 30))},
        LineCase {"marker in lower case", u"10-15-23 02:30PM <dir> d"_s,
            entry(u"d"_s, directory, std::nullopt, utc(2023, 10, 15, 14, 30))},
        LineCase {"file with size", u"01-02-2024  09:05AM   123456 report.pdf"_s,
            entry(u"report.pdf"_s, file, 123456, utc(2024, 1, 2, 9, 5))},
        LineCase {"dot file is kept", u"01-02-24 09:05AM 1 ."_s,
            entry(u"."_s, file, 1, utc(2024, 1, 2, 9, 5))},
        LineCase {"dot directory is dropped", u"01-02-24 09:05AM <DIR> ."_s, std::nullopt},
        LineCase {"dot-dot directory is dropped", u"01-02-24 09:05AM <DIR> .."_s, std::nullopt},
        LineCase {"non-numeric size is dropped", u"01-02-24 09:05AM 12k f"_s, std::nullopt},
        LineCase {"file without a name is dropped", u"01-02-24 09:05AM 12"_s, std::nullopt},
        LineCase {"hour 24 is dropped", u"01-02-24 24:00 1 f"_s, std::nullopt},
        LineCase {"hour 14 passes the line test, date absent", u"01-02-24 14:30 1 f"_s,
            entry(u"f"_s, file, 1, std::nullopt)},
        LineCase {"one time piece is dropped", u"01-02-24 0930 1 f"_s, std::nullopt},
        LineCase {"four time pieces are dropped", u"01-02-24 1:2:3:4 1 f"_s, std::nullopt},
        LineCase {"two date pieces are dropped", u"01-02 09:05AM 1 f"_s, std::nullopt},
        LineCase {
            "date starting with a letter is dropped", u"a1-02-24 09:05AM 1 f"_s, std::nullopt},
        LineCase {"unreadable date keeps the entry", u"99.99.99 09:05AM 1 f"_s,
            entry(u"f"_s, file, 1, std::nullopt)}));

struct SplitCase
{
    QString line;
    int fieldCount;
    QStringList fields;
    QString remainder;
};

// Blanks before a field and before the remainder are skipped, but those inside and after the
// remainder are kept: "  a \t b   c  d " with a count of 2 leaves "c  d ". A line that runs out
// early gives fewer fields than asked for, as "a b" does with a count of 3, so a caller must check
// the number of fields before indexing them.
TEST(SplitListingLine, FieldsAndRemainder)
{
    const SplitCase cases[] = {
        {u"a b c"_s, 2, {u"a"_s, u"b"_s}, u"c"_s},
        {u"  a \t b   c  d "_s, 2, {u"a"_s, u"b"_s}, u"c  d "_s},
        {u"a b"_s, 3, {u"a"_s, u"b"_s}, QString()},
        {u"a b "_s, 2, {u"a"_s, u"b"_s}, QString()},
        {u""_s, 2, {}, QString()},
        {u"a\u3000b\u2028c"_s, 2, {u"a"_s, u"b"_s}, u"c"_s},
        {u"a\u200Bb c"_s, 1, {u"a\u200Bb"_s}, u"c"_s}, // zero-width space is not White_Space
        {u"a b c"_s, 0, {}, u"a b c"_s},
    };
    for (const SplitCase &c : cases) {
        const ListingLineSplit split = splitListingLine(c.line, c.fieldCount);
        EXPECT_EQ(split.fields, c.fields) << c.line.toStdString();
        EXPECT_EQ(split.remainder, c.remainder) << c.line.toStdString();
    }
}

// Empty pieces do not count: "1--2--3" has three pieces and passes, "1-2-" has two and fails. The
// text must also begin with a number, so "-10-15-23" fails despite its three pieces. Number
// characters outside ASCII are accepted, here an Arabic-Indic digit and a Roman numeral character.
// Month names may stand in a later piece.
TEST(LooksLikeDate, NeedsANumberFirstAndThreePieces)
{
    const std::pair<QString, bool> cases[] = {
        {u"10-15-23"_s, true},
        {u"1/2/2023"_s, true},
        {u"2023.10.15"_s, true},
        {u"1--2--3"_s, true},
        {u"15-Oct-23"_s, true},
        {u"\u0664-1-2"_s, true},
        {u"\u2167-1-2"_s, true},
        {u"10-15"_s, false},
        {u"-10-15-23"_s, false},
        {u"Oct-15-23"_s, false},
        {u""_s, false},
        {u"1-2-"_s, false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(looksLikeDate(text), expected) << text.toStdString();
}

// Invalid UTF-8 anywhere discards the whole listing, including good lines before it. ListingStream
// differs here: it has already handed out the entries of earlier lines when it meets the bad
// bytes.
TEST(ParseListing, EmptyAndInvalidTextGiveNothing)
{
    EXPECT_TRUE(parseListing(QByteArray()).isEmpty());
    EXPECT_TRUE(parseListing("\r\n\r\n  \t\n").isEmpty());
    const QByteArray good = "-rw-r--r-- 1 o g 1 Jan 5 2019 a\r\n";
    // Shows that the good line gives an entry by itself, so the empty results that follow can come
    // only from the bytes appended to it.
    ASSERT_EQ(parseListing(good).size(), 1);
    EXPECT_TRUE(parseListing(good + "-rw-r--r-- 1 o g 1 Jan 5 2019 \xff\r\n").isEmpty());
    // A multi-byte sequence cut off at the very end is invalid too.
    EXPECT_TRUE(parseListing(good + "-rw-r--r-- 1 o g 1 Jan 5 2019 \xc3").isEmpty());
    EXPECT_TRUE(parseListing(good + "\xed\xa0\x80").isEmpty()); // an encoded surrogate
}

// Covers CR LF, LF, CR, U+0085, U+2028, U+2029, vertical tab and form feed as line ends. The
// "total 3" line gives no entry, which leaves eight. The names are compared through id(), the name
// followed by the kind, so "adirectory" also shows that a DOS line is read among Unix ones.
TEST(ParseListing, EveryLineBreakSplitsAndOrderAndDuplicatesStay)
{
    const QString unix = u"-rw-r--r-- 1 o g 1 Jan 5 2019 "_s;
    const QString dos = u"01-02-24 09:05AM <DIR> "_s;
    const QString text = u"total 3\r\n"_s + unix + u"b\n"_s + dos + u"a\r"_s + unix + u"c\u0085"_s
        + unix + u"c\u2028"_s + unix + u"d\u2029\t "_s + unix + u"e\u000B"_s + unix + u"f\u000C"_s
        + unix + u"g"_s;
    const QList<RemoteEntry> entries = parseListing(text.toUtf8());
    QStringList names;
    for (const RemoteEntry &e : entries)
        names.append(e.id());
    EXPECT_EQ(names,
        (QStringList {u"bfile"_s, u"adirectory"_s, u"cfile"_s, u"cfile"_s, u"dfile"_s, u"efile"_s,
            u"ffile"_s, u"gfile"_s}));
    ASSERT_EQ(entries.size(), 8);
    EXPECT_EQ(entries[2], entries[3]); // two identical lines, two equal entries
}

TEST(ParseListing, TrimsHorizontalWhitespaceOnly)
{
    // An ideographic space is trimmed; a zero-width space (not a space separator) stays.
    const QList<RemoteEntry> entries = parseListing(
        u"\u3000\t-rw-r--r-- 1 o g 1 Jan 5 2019 name\t\u3000\n-rw-r--r-- 1 o g 1 Jan 5 2019 x\u200B"_s
            .toUtf8());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, u"name"_s);
    EXPECT_EQ(entries[1].name, u"x\u200B"_s);
}

// Fed in pieces of any size (cutting CR LF pairs and multi-byte characters, U+2028 among
// them), a stream gives the entries of the whole listing, in order.
TEST(ListingStream, AnySplitGivesTheWholeListing)
{
    const QString unix = u"-rw-r--r-- 1 o g 1 Jan 5 2019 "_s;
    const QString dos = u"01-02-24 09:05AM <DIR> "_s;
    // The first listing ends without a line break, so its last entry can come only from finish();
    // the second ends with one. The lines hold characters of two, three and four bytes, which the
    // smaller pieces cut apart.
    const QList<QByteArray> listings = {
        (u"total 3\r\n"_s + unix + u"caf\u00e9\r\n"_s + dos + u"\u65e5\u672c\r"_s + unix
            + u"c\u0085"_s + unix + u"\U0001F600\u2028"_s + unix + u"d\u2029"_s + unix + u"last"_s)
            .toUtf8(),
        (unix + u"one\r\n"_s + dos + u"two\r\n"_s).toUtf8(),
    };
    for (const QByteArray &listing : listings) {
        const QList<RemoteEntry> whole = parseListing(listing);
        // Guards the comparison below: if both ways of reading gave nothing, the two empty lists
        // would be equal and the test would pass without checking anything.
        ASSERT_GE(whole.size(), 2);
        for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5),
                 qsizetype(64), listing.size()}) {
            SCOPED_TRACE(piece);
            ListingStream stream;
            QList<RemoteEntry> entries;
            // The last piece may be shorter than the rest, and first() must not be asked for more
            // than is left. With 10 bytes and pieces of 3, the last step starts at 9 and takes
            // min(3, 1) = 1 byte.
            for (qsizetype at = 0; at < listing.size(); at += piece)
                entries.append(stream.feed(QByteArrayView(listing).sliced(at).first(
                    std::min(piece, listing.size() - at))));
            // Must follow the last feed(), since it gives the entry of a final line that no line
            // break has closed.
            entries.append(stream.finish());
            EXPECT_FALSE(stream.hasError());
            EXPECT_EQ(entries, whole);
        }
    }
}

// Each line's entry comes as soon as its line break has; text that is not valid UTF-8 ends
// the stream there, and nothing after it is given.
TEST(ListingStream, GivesEntriesAsLinesCompleteAndStopsAtInvalidText)
{
    ListingStream stream;
    EXPECT_EQ(stream.feed("-rw-r--r-- 1 o g 1 Jan 5 2019 fir").size(), 0);
    // Completes "first" and opens the next line, so one entry comes back and "sec" waits for its
    // line break.
    const QList<RemoteEntry> first = stream.feed("st\r\n-rw-r--r-- 1 o g 1 Jan 5 2019 sec");
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].name, u"first"_s);
    // The invalid byte falls in the waiting line, so that line gives no entry, and neither does
    // the well-formed "third" in the same piece.
    EXPECT_EQ(stream.feed("ond \xff\r\n-rw-r--r-- 1 o g 1 Jan 5 2019 third\r\n").size(), 0);
    EXPECT_TRUE(stream.hasError());
    EXPECT_EQ(stream.feed("-rw-r--r-- 1 o g 1 Jan 5 2019 fourth\r\n").size(), 0);
    // The error persists, so finishing gives no entry from text held back or fed later.
    EXPECT_EQ(stream.finish().size(), 0);
}

// A file that cannot be opened gives an empty array; the caller asserts that the bytes are not
// empty and so fails with the file name.
QByteArray capturedListing(const char *fileName)
{
    QFile f(qEnvironmentVariable("ORVANTA_TEST_SUPPORT_DIR") + u"/../ftp/data/"_s
        + QString::fromLatin1(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

class CapturedListing : public ::testing::TestWithParam<const char *>
{
};

// Both servers listed the same directory (see data/README.md).
TEST_P(CapturedListing, GivesTheServedDirectory)
{
    const QByteArray bytes = capturedListing(GetParam());
    ASSERT_FALSE(bytes.isEmpty()) << GetParam();
    // The listing is read a second time with each LF turned into CR LF, the line end of FTP's
    // ASCII transfers. Both forms must give the same entries.
    QByteArray crlf = bytes;
    crlf.replace("\n", "\r\n");
    for (const QByteArray &listing : {bytes, crlf}) {
        QList<RemoteEntry> entries = parseListing(listing);
        // The checks below use fixed positions, so the count has to be right before they run: docs
        // is at 0, empty at 1, the link at 3 and the recent file at 4.
        ASSERT_EQ(entries.size(), 8);
        EXPECT_EQ(entries[0].permissions, 0755);
        EXPECT_EQ(entries[1].permissions, 0644);
        EXPECT_EQ(entries[3].permissions, 0777);
        // Taken by reference because the ownership fields are stripped in place. They have to be
        // checked first, since the expected entries further down carry none.
        for (RemoteEntry &e : entries) {
            EXPECT_FALSE(e.owner.isEmpty());
            EXPECT_EQ(e.group, e.owner); // both servers list a group named as the owner
            e = withoutOwnership(e);
        }
        // The one entry listed with a time of day gets a year that depends on today.
        const RemoteEntry recent = entries.takeAt(4);
        EXPECT_EQ(recent.name, u"recent.txt"_s);
        EXPECT_EQ(recent.size, 6);
        ASSERT_TRUE(recent.modified);
        const QDateTime modified = recent.modified->toUTC();
        EXPECT_EQ(modified.date().month(), 12);
        EXPECT_EQ(modified.date().day(), 29);
        EXPECT_EQ(modified.time(), QTime(8, 15));
        EXPECT_FALSE(recent.modifiedOnlyToTheDay);
        // A date without a year may lie at most one day ahead; beyond that it is taken as last
        // year's. Read on 10 March 2024, 29 December becomes 29 December 2023. The clock is read
        // here after parsing, so the limit can only have moved later.
        EXPECT_LE(*recent.modified, QDateTime::currentDateTimeUtc().addDays(1));
        const QList<RemoteEntry> expected = {
            toTheDay(entry(u"docs"_s, directory, 4096, utc(2019, 1, 5))),
            toTheDay(entry(u"empty"_s, file, 0, utc(2020, 6, 1))),
            toTheDay(entry(u"héllo wörld.txt"_s, file, 1, utc(2024, 2, 29))),
            symbolicLink(toTheDay(entry(u"link -> small.txt"_s, file, 9, utc(2024, 3, 7)))),
            toTheDay(entry(u"small.txt"_s, file, 5, utc(2024, 3, 7))),
            toTheDay(entry(u"two words.txt"_s, file, 3, utc(2023, 10, 15))),
            toTheDay(entry(u"with space"_s, directory, 4096, utc(2020, 6, 1))),
        };
        // The recent entry has been taken out, so seven remain, and the list comparison also
        // checks that they kept the order of the listing.
        EXPECT_EQ(entries, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, CapturedListing, ::testing::Values("pyftpdlib-listing.txt", "vsftpd-listing.txt"));

// The id is made of the name and the kind alone, so entries that differ in size or date share an
// id without being equal. Equality and hashing look at more than that, and an absent size is not
// the same as a size of 0.
TEST(RemoteEntry, IdentityRawValuesAndHash)
{
    const RemoteEntry dir = entry(u"docs"_s, directory, 4096, utc(2019, 1, 5));
    const RemoteEntry docsFile = entry(u"docs"_s, file, 4096, utc(2019, 1, 5));
    EXPECT_EQ(dir.id(), u"docsdirectory"_s);
    EXPECT_EQ(docsFile.id(), u"docsfile"_s);
    EXPECT_EQ(entry(u"docs"_s, directory, std::nullopt, std::nullopt).id(), dir.id());

    EXPECT_EQ(rawValue(RemoteEntry::Kind::directory), u"directory"_s);
    EXPECT_EQ(rawValue(RemoteEntry::Kind::file), u"file"_s);
    EXPECT_EQ(remoteEntryKindFromRawValue(u"directory"_s), RemoteEntry::Kind::directory);
    EXPECT_EQ(remoteEntryKindFromRawValue(u"file"_s), RemoteEntry::Kind::file);
    // The match is case-sensitive, and unknown or empty text gives no value rather than a default
    // kind.
    EXPECT_EQ(remoteEntryKindFromRawValue(u"File"_s), std::nullopt);
    EXPECT_EQ(remoteEntryKindFromRawValue(QString()), std::nullopt);

    // Equal values hash equally; a field's absence differs from every present value.
    const RemoteEntry same = entry(u"docs"_s, directory, 4096, utc(2019, 1, 5));
    EXPECT_EQ(same, dir);
    // Both calls use the same seed, because equal values are bound to hash equally only under an
    // equal seed. QSet relies on this to find duplicates.
    EXPECT_EQ(qHash(same, 7), qHash(dir, 7));
    const QSet<RemoteEntry> distinct = {
        dir,
        docsFile,
        entry(u"docs"_s, directory, std::nullopt, utc(2019, 1, 5)),
        entry(u"docs"_s, directory, 0, utc(2019, 1, 5)),
        entry(u"docs"_s, directory, 4096, std::nullopt),
        entry(u"docs"_s, directory, 4096, utc(2019, 1, 6)),
        same,
    };
    // Seven entries go in, and the last equals the first, so six remain. A field left out of the
    // equality would merge more of them and lower the count.
    EXPECT_EQ(distinct.size(), 6);
    EXPECT_NE(
        entry(u"a"_s, file, std::nullopt, std::nullopt), entry(u"a"_s, file, 0, std::nullopt));
}

} // namespace
