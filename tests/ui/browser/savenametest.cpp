/*
 * Checks, one table row per test, how the name of a remote entry is turned into the file name
 * proposed for saving it locally.
 */
#include <gtest/gtest.h>

#include "ui/browser/savename.h"

using namespace Orvanta;

namespace {

struct SaveNameCase
{
    QString entryName;
    QString proposed;
};

class SaveNameTest : public testing::TestWithParam<SaveNameCase>
{
};

TEST_P(SaveNameTest, ProposesASafeLocalName)
{
    EXPECT_EQ(proposedSaveName(GetParam().entryName), GetParam().proposed);
}

// Slashes become underscores, so "../../etc/passwd" gives ".._.._etc_passwd", and null characters
// are dropped. Names that are then empty, "." or ".." fall back to "download"; dropping has to
// come first, or ".." followed by a null would slip through as "..". Spaces and non-ASCII letters
// stay.
INSTANTIATE_TEST_SUITE_P(Names, SaveNameTest,
    testing::Values(SaveNameCase {QStringLiteral("a.txt"), QStringLiteral("a.txt")},
        SaveNameCase {QStringLiteral(" spaced name "), QStringLiteral(" spaced name ")},
        SaveNameCase {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd")},
        SaveNameCase {QStringLiteral("/"), QStringLiteral("_")},
        SaveNameCase {QString(), QStringLiteral("download")},
        SaveNameCase {QStringLiteral("."), QStringLiteral("download")},
        SaveNameCase {QStringLiteral(".."), QStringLiteral("download")},
        SaveNameCase {QStringLiteral("..") + QChar(u'\0'), QStringLiteral("download")},
        SaveNameCase {
            QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QStringLiteral("ab")},
        SaveNameCase {QString(QChar(u'\0')), QStringLiteral("download")},
        SaveNameCase {
            QStringLiteral("Ünterwegs – Café.png"), QStringLiteral("Ünterwegs – Café.png")}));

} // namespace
