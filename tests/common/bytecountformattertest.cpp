/*
 * Pins the text of file sizes in decimal units, where 1 KB is 1000 bytes. The formatter takes its
 * separator from the default QLocale, which each test sets first and puts back to the C locale
 * afterwards, since it is shared by the whole process.
 */
#include <limits>

#include <QLocale>

#include <gtest/gtest.h>

#include "common/bytecountformatter.h"

using namespace Orvanta;

namespace {

struct ByteCountCase
{
    qint64 bytes;
    const char *expected;
};

class ByteCountFormatterTest : public testing::TestWithParam<ByteCountCase>
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(ByteCountFormatterTest, WritesFileSize)
{
    EXPECT_EQ(formatByteCount(GetParam().bytes), QString::fromUtf8(GetParam().expected));
}

// Rounding comes before the unit is settled: 999499 stays at 999 KB, but 999500 would round to
// 1000 KB and so becomes 1 MB. KB has no decimals, MB up to one and GB up to two, with trailing
// zeros dropped, as in 1204999999 giving 1.2 GB. The smallest qint64 is included because its
// magnitude does not fit in the type.
INSTANTIATE_TEST_SUITE_P(EnglishUnitedStates, ByteCountFormatterTest,
    testing::Values(ByteCountCase {0, "0 bytes"}, ByteCountCase {1, "1 byte"},
        ByteCountCase {2, "2 bytes"}, ByteCountCase {999, "999 bytes"},
        ByteCountCase {1000, "1 KB"}, ByteCountCase {1499, "1 KB"}, ByteCountCase {1500, "2 KB"},
        ByteCountCase {999499, "999 KB"}, ByteCountCase {999500, "1 MB"},
        ByteCountCase {1500000, "1.5 MB"}, ByteCountCase {1049999, "1 MB"},
        ByteCountCase {1050000, "1.1 MB"}, ByteCountCase {999950000, "1 GB"},
        ByteCountCase {1230000000, "1.23 GB"}, ByteCountCase {1005000000, "1.01 GB"},
        ByteCountCase {1204999999, "1.2 GB"}, ByteCountCase {1073741824, "1.07 GB"},
        ByteCountCase {999995000000, "1 TB"}, ByteCountCase {-1, "-1 byte"},
        ByteCountCase {-5, "-5 bytes"}, ByteCountCase {-1500000, "-1.5 MB"},
        ByteCountCase {std::numeric_limits<qint64>::max(), "9.22 EB"},
        ByteCountCase {std::numeric_limits<qint64>::min(), "-9.22 EB"}));

TEST(ByteCountFormatterLocaleTest, UsesTheLocaleDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatByteCount(1500000), QStringLiteral("1,5 MB"));
    EXPECT_EQ(formatByteCount(1230000000), QStringLiteral("1,23 GB"));
    QLocale::setDefault(QLocale::c());
}

} // namespace
