/*
 * Pins the order in which a folder's entries are listed: by the locale's rules with numbers in
 * natural order, folders before files in both directions, and entries that compare equal left as
 * the server sent them. The table cases build a sorter for their locale and compare only the
 * resulting names. The stability tests need more than names, so they give same-named entries
 * different sizes and read the server's order back from those.
 */
#include <utility>

#include <gtest/gtest.h>

#include "session/entrysorter.h"

using namespace Orvanta;

namespace {

// A size or date left out stays unset, which the sorter treats as unknown rather than as zero.
// Names are read as UTF-8 because some cases use accented letters.
RemoteEntry file(const char *name, std::optional<qint64> size = std::nullopt,
    std::optional<QDateTime> modified = std::nullopt)
{
    return {QString::fromUtf8(name), RemoteEntry::Kind::file, size, std::move(modified)};
}

RemoteEntry folder(const char *name, std::optional<qint64> size = std::nullopt)
{
    return {QString::fromUtf8(name), RemoteEntry::Kind::directory, size, std::nullopt};
}

QDateTime day(int d)
{
    // Noon in UTC, so the machine's time zone has no say in the order.
    return QDateTime(QDate(2024, 3, d), QTime(12, 0), Qt::UTC);
}

struct SortCase
{
    const char *label;
    const char *locale;
    QList<RemoteEntry> entries;
    EntrySortOrder order;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// SortCase. It makes a failing case print its label instead of raw bytes.
void PrintTo(const SortCase &c, std::ostream *out)
{
    *out << c.label;
}

QStringList namesOf(const QList<RemoteEntry> &entries)
{
    QStringList names;
    for (const RemoteEntry &entry : entries)
        names.append(entry.name);
    return names;
}

QStringList list(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result.append(QString::fromUtf8(name));
    return result;
}

constexpr EntrySortOrder byName {EntryColumn::name, Qt::AscendingOrder};
constexpr EntrySortOrder byNameReversed {EntryColumn::name, Qt::DescendingOrder};
constexpr EntrySortOrder bySize {EntryColumn::size, Qt::AscendingOrder};
constexpr EntrySortOrder bySizeReversed {EntryColumn::size, Qt::DescendingOrder};
constexpr EntrySortOrder byDate {EntryColumn::modified, Qt::AscendingOrder};

class EntrySorterTest : public testing::TestWithParam<SortCase>
{
};

TEST_P(EntrySorterTest, PutsEntriesInTheListsOrder)
{
    const SortCase &c = GetParam();
    const EntrySorter sorter {QLocale(QString::fromLatin1(c.locale))};
    EXPECT_EQ(namesOf(sorter.sorted(c.entries, c.order)), c.expected);
}

// Runs of digits compare as numbers: 1, 2, 10, with "02" equal to "2", so that the "b" after it
// puts "file02b" behind "file2". Folder sizes don't count: "a" with 8192 comes before "b" with
// 4096 even when sorting by size. Reversing turns the tie-break by name around as well: "y" with 7
// comes first, then "x10" before "x2", both with 5.
INSTANTIATE_TEST_SUITE_P(Orders, EntrySorterTest,
    testing::Values(SortCase {"digits in natural order", "en_US",
                        {file("file10"), file("file2"), file("file1"), file("file02b")}, byName,
                        list({"file1", "file2", "file02b", "file10"})},
        SortCase {"case: lower before upper, letters together", "en_US",
            {file("b"), file("B"), file("A"), file("a")}, byName, list({"a", "A", "b", "B"})},
        SortCase {"accents beside their letter", "en_US",
            {file("eb"), file("éa"), file("Ea"), file("ea"), file("zz")}, byName,
            list({"ea", "Ea", "éa", "eb", "zz"})},
        SortCase {"Swedish puts ä after z", "sv_SE", {file("ä"), file("z"), file("a")}, byName,
            list({"a", "z", "ä"})},
        SortCase {"English puts ä beside a", "en_US", {file("ä"), file("z"), file("a")}, byName,
            list({"a", "ä", "z"})},
        SortCase {"the C locale still orders naturally", "C",
            {file("file10"), file("file2"), file("éa"), file("f")}, byName,
            list({"éa", "f", "file2", "file10"})},
        SortCase {"folders first", "en_US", {file("alpha"), folder("zeta"), folder("beta")}, byName,
            list({"beta", "zeta", "alpha"})},
        SortCase {"reversed, folders still first", "en_US",
            {file("alpha"), folder("zeta"), file("gamma"), folder("beta")}, byNameReversed,
            list({"zeta", "beta", "gamma", "alpha"})},
        SortCase {"by size: unknown first, folders by name", "en_US",
            {file("big", 9000), file("small", 10), file("unknown"), folder("b", 4096),
                folder("a", 8192)},
            bySize, list({"a", "b", "unknown", "small", "big"})},
        SortCase {"by size reversed, equal sizes by name", "en_US",
            {file("x2", 5), file("x10", 5), file("y", 7)}, bySizeReversed,
            list({"y", "x10", "x2"})},
        SortCase {"by date: undated first", "en_US",
            {file("late", 1, day(9)), file("early", 1, day(1)), file("undated", 1)}, byDate,
            list({"undated", "early", "late"})}));

TEST(EntrySorterStabilityTest, RepeatedNamesKeepTheirServerOrder)
{
    const EntrySorter sorter {QLocale(QStringLiteral("en_US"))};
    const QList<RemoteEntry> sorted
        = sorter.sorted({file("same", 1), file("a"), file("same", 2)}, byName);
    // Guards the indexing below. "a" takes row 0, so the two equal names must be in rows 1 and 2.
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[1].size, 1);
    EXPECT_EQ(sorted[2].size, 2);
}

// A large listing is keyed and sorted in slices on several threads; the slices must come back
// together in order, and equal names keep the server's order across them.
TEST(EntrySorterLargeListingTest, SortsAcrossEverySliceAndStaysStable)
{
    constexpr int count = 50000;
    QList<RemoteEntry> entries;
    QStringList expected;
    // Multiplying by a number prime to the count visits each remainder from 0 to 49999 once, and
    // halving it gives each number from 0 to 24999 twice. For example, i = 1 gives 7919 and so
    // "file3959", whose twin comes from the remainder 7918.
    for (int i = 0; i < count; ++i) {
        // A scramble of the natural order (7919 is prime to the count), each name twice; the
        // size tells the server's order.
        const int number = int(qint64(i) * 7919 % count) / 2;
        entries.append(file(QStringLiteral("file%1").arg(number).toLatin1().constData(), i));
    }
    // Halving the row gives file0, file0, file1, file1 and so on up to file24999, the natural
    // order with each name in a pair.
    for (int i = 0; i < count; ++i)
        expected.append(QStringLiteral("file%1").arg(i / 2));
    const EntrySorter sorter {QLocale(QStringLiteral("en_US"))};
    const QList<RemoteEntry> sorted = sorter.sorted(entries, byName);
    ASSERT_EQ(namesOf(sorted), expected);
    // Steps from pair to pair, since sizes rise only within one name. The size is the position in
    // the unsorted list, so the smaller one must come first. ASSERT stops at the first bad pair
    // instead of reporting thousands.
    for (int i = 0; i + 1 < count; i += 2)
        ASSERT_LT(sorted[i].size, sorted[i + 1].size) << sorted[i].name.toStdString();
}

} // namespace
