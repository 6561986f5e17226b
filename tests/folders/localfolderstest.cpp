/*
 * Checks that localName returns the text after the last slash once trailing slashes are dropped,
 * so "/home/me/folder///" gives "folder", and that blanks and non-ASCII letters in a name come
 * through unchanged.
 */
#include <gtest/gtest.h>

#include <QString>

#include "folders/localfolders.h"

using namespace Orvanta;

namespace {

TEST(LocalFoldersTest, LocalNameIsTheLastSegment)
{
    const struct
    {
        QString path;
        QString name;
    } cases[] = {
        {QStringLiteral("/home/me/a.txt"), QStringLiteral("a.txt")},
        {QStringLiteral("/home/me/folder/"), QStringLiteral("folder")},
        {QStringLiteral("/home/me/folder///"), QStringLiteral("folder")},
        {QStringLiteral("/home/me/with space é.txt"), QStringLiteral("with space é.txt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(localName(c.path), c.name) << c.path.toStdString();
}

} // namespace
