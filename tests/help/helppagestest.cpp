/*
 * Checks the text of the shipped help pages rather than the code that loads them. Each test starts
 * with the pages loaded through HelpTopic::all() and holds them against the source folder named by
 * ORVANTA_HELP_SOURCE_DIR, so a page must both load and follow the rules for markup and links.
 */
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include "help/helptopic.h"
#include "help/inlineformatter.h"

using namespace Orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

// The shipped pages, as the application finds them beside its executable.
class HelpPagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_topics = HelpTopic::all();
        // A fatal failure in SetUp skips the test body, so the tests may call first() without
        // checking for an empty list.
        ASSERT_FALSE(m_topics.isEmpty()) << "no help pages beside the test executable";
    }

    QList<HelpTopic> m_topics;
};

TEST_F(HelpPagesTest, EveryPageLoadsWithItsOwnTitle)
{
    const QStringList files = QDir(QStringLiteral(ORVANTA_HELP_SOURCE_DIR))
                                  .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // Pages that cannot be loaded are skipped without an error, so only the count reveals one.
    EXPECT_EQ(m_topics.size(), files.size());
    EXPECT_EQ(m_topics.first().id, u"getting-started"_s);
    QSet<QString> ids;
    for (const HelpTopic &topic : std::as_const(m_topics)) {
        // A page without a heading takes its id as title, so equality means the heading is
        // missing.
        EXPECT_NE(topic.title, topic.id) << "no '# ' heading in " << topic.id.toStdString();
        EXPECT_FALSE(ids.contains(topic.id)) << "two pages named " << topic.id.toStdString();
        ids.insert(topic.id);
    }
}

TEST_F(HelpPagesTest, PagesUseOnlyTheSupportedMarkdown)
{
    // Forms the page parser does not know, which would show up as stray text.
    const QRegularExpression unsupported(
        QStringLiteral(R"(^\s*(```|~~~|\+ |\d+\) |={3,}\s*$|_{3,}\s*$|-{4,}\s*$|<[a-zA-Z/]))"));
    // Captures the target, up to the first closing parenthesis.
    const QRegularExpression link(QStringLiteral(R"(\]\(([^)]*)\))"));
    for (const HelpTopic &topic : std::as_const(m_topics)) {
        const std::string page = topic.id.toStdString();
        EXPECT_FALSE(topic.content.contains(u'\r')) << page << " has CR line ends";
        EXPECT_TRUE(topic.content.endsWith(u'\n')) << page;
        const QStringList lines = topic.content.split(u'\n');
        for (const QString &line : lines) {
            EXPECT_FALSE(unsupported.match(line).hasMatch()) << page << ": " << line.toStdString();
            EXPECT_FALSE(line.contains(u"!["_s)) << page << ": images are not shown";
            for (const QRegularExpressionMatch &match : link.globalMatch(line)) {
                const QString target = match.captured(1);
                // Only a target that ends in ".md" counts as a page. One with an anchor, such as
                // "a.md#b", goes to the other branch and fails there, as a relative address is not
                // openable.
                if (target.endsWith(u".md")) {
                    EXPECT_TRUE(
                        QFileInfo::exists(QStringLiteral(ORVANTA_HELP_SOURCE_DIR "/") + target))
                        << page << " links to a missing page " << target.toStdString();
                } else {
                    EXPECT_TRUE(isOpenableLink(QUrl(target))) << page << ": " << line.toStdString();
                }
            }
        }
    }
}

} // namespace
