/*
 * Compares formatInline() with a table of Markdown snippets and the rich text expected for each,
 * and isOpenableLink() with a table of addresses. Both tables hold the same line: web and mail
 * addresses may become links, while other targets leave only their text.
 */
#include <QUrl>

#include <gtest/gtest.h>

#include "help/inlineformatter.h"

using namespace Orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

struct InlineCase
{
    const char *name;
    QString markdown;
    QString richText;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const InlineCase &c, std::ostream *os)
{
    *os << c.name;
}

class InlineFormatterTest : public testing::TestWithParam<InlineCase>
{
};

TEST_P(InlineFormatterTest, Formats)
{
    EXPECT_EQ(formatInline(GetParam().markdown), GetParam().richText);
}

// Link text survives even when its target is dropped, as with "connecting.md" or a script. Literal
// HTML is escaped, so it shows as text. In a target, "&" becomes "&amp;" and a quote becomes
// "%22", since a bare quote would end the href attribute early. A list number at the start is
// lost: "1. first" gives "first".
const InlineCase inlineCases[] = {
    {"PlainText", u"Just words."_s, u"Just words."_s},
    {"HelpPageLinkLosesLinkOtherLinkStays",
        u"See [Connecting](connecting.md) and [notes](https://example.com/notes.txt)."_s,
        u"See Connecting and <a href=\"https://example.com/notes.txt\">notes</a>."_s},
    {"SeveralPageLinks", u"[A](a.md), [B](sub/b.md) and [C](c.mdx)"_s, u"A, B and C"_s},
    {"Emphasis", u"*em* _em_ **strong** __strong__ ~~gone~~"_s,
        u"<i>em</i> <i>em</i> <b>strong</b> <b>strong</b> <s>gone</s>"_s},
    {"CodeSpanKeepsItsTextLiteral", u"Press `*Ctrl*+<N>` now"_s,
        u"Press <code>*Ctrl*+&lt;N&gt;</code> now"_s},
    {"HtmlStaysLiteral", u"<b>bold</b> & <img src=x onerror=alert(1)>"_s,
        u"&lt;b&gt;bold&lt;/b&gt; &amp; &lt;img src=x onerror=alert(1)&gt;"_s},
    {"MailAndAutolinks", u"[mail](mailto:help@example.com) <https://example.org>"_s,
        u"<a href=\"mailto:help@example.com\">mail</a> <a href=\"https://example.org\">https://example.org</a>"_s},
    {"LinkTargetIsEscaped", u"[q](https://example.com/?a=1&b=\"2\")"_s,
        u"<a href=\"https://example.com/?a=1&amp;b=%222%22\">q</a>"_s},
    {"UnsafeSchemesAreNotLinks",
        u"[run](javascript:alert(1)) [disk](file:///etc/passwd) [rel](notes.txt) [data](data:text/html,x)"_s,
        u"run disk rel data"_s},
    {"ImageShowsOnlyItsText", u"![the logo](file:///tmp/logo.png)"_s, u"the logo"_s},
    {"StylesNest", u"**bold [link *em*](http://example.com)**"_s,
        u"<b>bold <a href=\"http://example.com\">link <i>em</i></a></b>"_s},
    {"BlockMarkupIsNotABlock", u"1. first"_s, u"first"_s},
};

INSTANTIATE_TEST_SUITE_P(Texts, InlineFormatterTest, testing::ValuesIn(inlineCases),
    [](const testing::TestParamInfo<InlineCase> &info) { return std::string(info.param.name); });

TEST(OpenableLinkTest, OnlyWebAndMailAddresses)
{
    const struct
    {
        const char *url;
        bool openable;
    } cases[] = {
        {"https://example.com/help", true},
        {"http://example.com", true},
        {"mailto:help@example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"notes.txt", false},
        {"https://", false},
        {"mailto:", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isOpenableLink(QUrl(QString::fromLatin1(c.url))), c.openable) << c.url;
    }
}

} // namespace
