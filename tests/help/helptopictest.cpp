/*
 * Writes small pages into a temporary folder, loads them with HelpTopic::all() and compares ids,
 * titles, contents and order. Each test gets its own fixture and so starts with an empty folder.
 * The order under test puts getting-started first, then sorts by title, and leaves equal pages as
 * the file system lists them.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "help/helptopic.h"

using namespace Orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

class HelpTopicTest : public testing::Test
{
protected:
    // Stores the bytes exactly as given, without text mode, so that tests can write CR LF and
    // invalid UTF-8.
    void write(const QString &fileName, const QByteArray &content)
    {
        QFile file(m_dir.filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    QList<HelpTopic> all() const { return HelpTopic::all(m_dir.path()); }

    static QStringList ids(const QList<HelpTopic> &topics)
    {
        QStringList result;
        for (const HelpTopic &topic : topics)
            result.append(topic.id);
        return result;
    }

    static QStringList titles(const QList<HelpTopic> &topics)
    {
        QStringList result;
        for (const HelpTopic &topic : topics)
            result.append(topic.title);
        return result;
    }

    // The order in which the file system lists the folder, read the way the topics read it.
    QStringList listingOrder() const
    {
        // NoSort is essential: a sorted list would hide whether equal pages really keep the order
        // of the listing.
        return QDir(m_dir.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    }

    QTemporaryDir m_dir;
};

TEST_F(HelpTopicTest, GettingStartedFirstThenByTitle)
{
    write(u"transfers.md"_s, "# Transfers\n");
    write(u"getting-started.md"_s, "# Getting Started\n");
    write(u"about.md"_s, "# About this application\n");
    write(u"zebra.md"_s, "# A page that sorts before getting started\n");
    // The first page is chosen by its id, since its title would sort third. "A page" precedes
    // "About" because a space is lower than "b".
    EXPECT_EQ(titles(all()),
        QStringList({u"Getting Started"_s, u"A page that sorts before getting started"_s,
            u"About this application"_s, u"Transfers"_s}));
}

TEST_F(HelpTopicTest, TitlesAndIds)
{
    // The title is the first "# " heading even when text comes before it. The blanks around it are
    // trimmed, and the second heading is ignored.
    const QByteArray page = "Intro text\n\n#  Late Heading\t\n# Second\n";
    write(u"late.md"_s, page);
    // None of these lines is a title: one is a second-level heading, one has no text and one lacks
    // the space. The id steps in.
    write(u"no-heading.txt"_s, "## Section\n#\n#NoSpace\ntext\n");
    write(u"a.b.md"_s, "# Dotted\n");
    write(u".hidden"_s, "# Hidden page\n");
    write(u"README"_s, "");
    write(u"crlf.md"_s, "\r\n   # Windows\r\n");

    // Listed in title order, where capitals precede small letters, so "no-heading" follows
    // "Windows". An id loses only its last suffix ("a.b.md" gives "a.b"), and ".hidden" stays
    // whole. The content is the full text of the file, heading and CR LF included.
    QList<HelpTopic> expected = {
        {u"a.b"_s, u"Dotted"_s, u"# Dotted\n"_s},
        {u".hidden"_s, u"Hidden page"_s, u"# Hidden page\n"_s},
        {u"late"_s, u"Late Heading"_s, QString::fromUtf8(page)},
        {u"README"_s, u"README"_s, QString()},
        {u"crlf"_s, u"Windows"_s, u"\r\n   # Windows\r\n"_s},
        {u"no-heading"_s, u"no-heading"_s, u"## Section\n#\n#NoSpace\ntext\n"_s},
    };
    EXPECT_EQ(all(), expected);
}

TEST_F(HelpTopicTest, TitlesCompareByCodePointAfterNormalisation)
{
    // U+FF21 (fullwidth A) comes before U+1D400 (mathematical bold A) by code point, but after
    // it by UTF-16 unit, whose surrogate pair starts with 0xD835.
    write(u"fullwidth.md"_s, u"# \uFF21"_s.toUtf8());
    write(u"bold.md"_s, u"# \U0001D400"_s.toUtf8());
    write(u"lower.md"_s, "# apple\n");
    write(u"upper.md"_s, "# Zebra\n");
    // "e" with a combining acute accent is NFC "\u00E9", which sorts after "f".
    write(u"decomposed.md"_s, u"# e\u0301"_s.toUtf8());
    write(u"plain.md"_s, "# f\n");
    // The first characters compare as 5A, 61, 66, E9, FF21 and 1D400 in hexadecimal. Case is not
    // folded, so "Zebra" precedes "apple". Without normalisation the accented "e" would start with
    // 65 and come before "f".
    EXPECT_EQ(ids(all()),
        QStringList(
            {u"upper"_s, u"lower"_s, u"plain"_s, u"decomposed"_s, u"fullwidth"_s, u"bold"_s}));
}

TEST_F(HelpTopicTest, EqualTitlesAndIdsKeepListingOrder)
{
    // Each page names its own file, so that pages with one id and one title stay apart.
    const QStringList names = {u"one.md"_s, u"two.md"_s, u"three.md"_s, u"four.md"_s,
        u"getting-started.md"_s, u"getting-started.txt"_s};
    for (const QString &name : names)
        write(name, "# Same\n" + name.toUtf8());
    // "Earlier" sorts before "Same", so this page belongs between the getting-started pages and
    // the rest, whatever its place in the listing.
    write(u"first.md"_s, "# Earlier\nfirst.md");

    QStringList expected;
    for (const QString &name : listingOrder()) {
        if (name.startsWith(u"getting-started"))
            expected.append(name);
    }
    expected.append(u"first.md"_s);
    for (const QString &name : listingOrder()) {
        if (!name.startsWith(u"getting-started") && name != u"first.md")
            expected.append(name);
    }

    QStringList actual;
    // Cuts off the heading line, which leaves the file name written as the second line.
    for (const HelpTopic &topic : all())
        actual.append(topic.content.sliced(topic.content.indexOf(u'\n') + 1));
    EXPECT_EQ(actual, expected);
}

TEST_F(HelpTopicTest, UnreadablePagesAndSubfoldersAreSkipped)
{
    write(u"good.md"_s, "# Good\n");
    // Three ways to break UTF-8: a lone Latin-1 byte, a three-byte sequence cut after two, and an
    // encoded surrogate (U+D800). Each costs the whole page, not just the bad character.
    write(u"latin1.md"_s, "# Caf\xE9\n");
    write(u"truncated.md"_s, "# Cut \xE2\x82");
    write(u"surrogate.md"_s, "# \xED\xA0\x80\n");
    // A folder and a dangling link, both named like pages, must not become topics either.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"folder.md"_s));
    ASSERT_TRUE(QFile::link(m_dir.filePath(u"missing"_s), m_dir.filePath(u"dangling.md"_s)));
    EXPECT_EQ(ids(all()), QStringList({u"good"_s}));
}

TEST(HelpTopicFolderTest, MissingFolderGivesNoTopics)
{
    QTemporaryDir dir;
    EXPECT_TRUE(HelpTopic::all(dir.filePath(u"Help"_s)).isEmpty());
    // Qt takes an empty path for the current folder, so this case makes sure its files are not
    // loaded as pages.
    EXPECT_TRUE(HelpTopic::all(QString()).isEmpty());
}

} // namespace
