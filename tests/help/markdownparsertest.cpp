/*
 * Feeds small Markdown documents to MarkdownParser::parse and compares the returned list of blocks
 * with the expected one, so that the cases together pin down the dialect the parser accepts. Each
 * row of one table runs as its own test through a single parameterised body, and its blocks must
 * match in number, order and content. The printers serve only the test output, where they turn
 * blocks and cases into readable text.
 */
#include <ostream>

#include <QStringList>

#include <gtest/gtest.h>

#include "help/markdownparser.h"

using namespace Orvanta;
using namespace Qt::Literals::StringLiterals;

namespace Orvanta {

// Readable failure messages: one line per block.
void PrintTo(const Block &block, std::ostream *os)
{
    // GoogleTest finds this PrintTo by argument-dependent lookup, which is why it stands in the
    // namespace of Block and not in the unnamed one below. std::visit needs an overload here for
    // every alternative of the block's variant, otherwise it does not compile.
    struct Printer
    {
        // Held by reference, so the const call operators can still write to the stream.
        std::ostream &os;
        void operator()(const Block::Heading &h) const
        {
            os << "heading(" << h.level << ", '" << h.text.toStdString() << "')";
        }
        void operator()(const Block::Paragraph &p) const
        {
            os << "paragraph('" << p.text.toStdString() << "')";
        }
        void operator()(const Block::List &l) const
        {
            os << "list(";
            for (const ListItem &item : l.items)
                os << "[" << item.marker.toStdString() << " '" << item.text.toStdString() << "']";
            os << ")";
        }
        void operator()(const Block::Table &t) const
        {
            os << "table(headers: " << t.headers.join(u'|').toStdString() << "; rows:";
            for (const QStringList &row : t.rows)
                os << " [" << row.join(u'|').toStdString() << "]";
            os << ")";
        }
        void operator()(const Block::Quote &q) const
        {
            os << "quote(";
            for (const QString &line : q.lines)
                os << "'" << line.toStdString() << "'";
            os << ")";
        }
        void operator()(const Block::Rule &) const { os << "rule"; }
    };
    std::visit(Printer {*os}, block.value);
}

} // namespace Orvanta

namespace {

struct ParseCase
{
    const char *name;
    QString document;
    QList<Block> expected;
};

// Without this overload GoogleTest would dump the raw bytes of the struct as the parameter's
// value.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

// The sign is the same whether the source line starts with - or *. Numbered items are spelled out
// as ListItem in the table, since their marker is the number itself with a dot.
ListItem bullet(const QString &text)
{
    return ListItem {QStringLiteral("•"), text};
}

class MarkdownParserTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P(MarkdownParserTest, Parses)
{
    EXPECT_EQ(MarkdownParser::parse(GetParam().document), GetParam().expected);
}

// Some rows fix uncommon choices. A heading's level is its count of # signs, not capped at six:
// "####### Seven" has level 7. "2 Connect" needs no dot and still gets the marker "2.". In a table
// "| a | | b |" keeps an empty middle cell while "|a||b|" gives just two cells, and a row may hold
// more cells than the header. "---" is a rule, but "----" stays text.
const ParseCase parseCases[] = {
    {"Empty", u""_s, {}},
    {"OnlyBlankLines", u"\n  \n\t\n\u00A0\n"_s, {}},
    {"HeadingThenTextWithoutBlankLine", u"# Title\nSome text"_s,
        {Block::heading(1, u"Title"_s), Block::paragraph(u"Some text"_s)}},
    {"HeadingForms", u"#Intro\n###\n## Two ##\n####### Seven\n  #  Spaced  "_s,
        {Block::heading(1, u"Intro"_s), Block::heading(3, QString()),
            Block::heading(2, u"Two ##"_s), Block::heading(7, u"Seven"_s),
            Block::heading(1, u"Spaced"_s)}},
    {"ParagraphLinesJoinedAndTrimmed", u"  one\ntwo \t\n\u3000three\u2003"_s,
        {Block::paragraph(u"one two three"_s)}},
    {"BlankLineSplitsParagraphs", u"one\n\ntwo"_s,
        {Block::paragraph(u"one"_s), Block::paragraph(u"two"_s)}},
    {"BulletsAndNumbersFormOneList", u"- a\n2 Connect\n* c\n3. Browse\n\u0664 Arabic four"_s,
        {Block::list({bullet(u"a"_s), ListItem {u"2."_s, u"Connect"_s}, bullet(u"c"_s),
            ListItem {u"3."_s, u"Browse"_s}, ListItem {u"\u0664."_s, u"Arabic four"_s}})}},
    {"BulletKeepsFurtherSpaces", u"-   spaced"_s, {Block::list({bullet(u"  spaced"_s)})}},
    {"NotNumberedItems", u"1) no\n2.5 no\n. no\nx2 no\n42"_s,
        {Block::paragraph(u"1) no 2.5 no . no x2 no 42"_s)}},
    {"ListThenParagraph", u"- item\ntext"_s,
        {Block::list({bullet(u"item"_s)}), Block::paragraph(u"text"_s)}},
    {"QuoteThenList", u"> quoted\n- item"_s,
        {Block::quote({u"quoted"_s}), Block::list({bullet(u"item"_s)})}},
    {"QuoteContent", u"> quoted\n>quoted\n>  one space\n>\n>> nested"_s,
        {Block::quote({u"quoted"_s, u"quoted"_s, u" one space"_s, QString(), u"> nested"_s})}},
    {"TableWithSeparator", u"| Name | Size |\n|---|:---:|\n| a | 1 |"_s,
        {Block::table({u"Name"_s, u"Size"_s}, {{u"a"_s, u"1"_s}})}},
    {"TableCells", u"| h |\n| a | | b |\n|a||b|\n| - | -- |\n|  |\n| x | y | z |"_s,
        {Block::table(
            {u"h"_s}, {{u"a"_s, QString(), u"b"_s}, {u"a"_s, u"b"_s}, {u"x"_s, u"y"_s, u"z"_s}})}},
    {"TableWithoutSeparatorAndOneLineTable", u"| a |\n| b |\n\n| only |"_s,
        {Block::table({u"a"_s}, {{u"b"_s}}), Block::table({u"only"_s}, {})}},
    {"TableClosesParagraphAndTextClosesTable", u"text\n| a |\nmore"_s,
        {Block::paragraph(u"text"_s), Block::table({u"a"_s}, {}), Block::paragraph(u"more"_s)}},
    {"PipeInCodeSpanStillSplits", u"| `a|b` |"_s, {Block::table({u"`a"_s, u"b`"_s}, {})}},
    {"Rules", u"---\n***\n--- x\n----\n___"_s,
        {Block::rule(), Block::rule(), Block::paragraph(u"--- x ---- ___"_s)}},
    {"SetextUnderlineIsTextThenRule", u"Title\n---"_s,
        {Block::paragraph(u"Title"_s), Block::rule()}},
    {"SpacedRulesAreBullets", u"* * *\n- - -"_s,
        {Block::list({bullet(u"* *"_s), bullet(u"- -"_s)})}},
    {"OrdinaryLines", u"+ item\n-item\n```\n<b>html</b>\n    indented"_s,
        {Block::paragraph(u"+ item -item ``` <b>html</b> indented"_s)}},
    {"CrLfLineEnds", u"# Title\r\n\r\ntext\r\n- a\r\n"_s,
        {Block::heading(1, u"Title"_s), Block::paragraph(u"text"_s),
            Block::list({bullet(u"a"_s)})}},
    {"SourceOrderKept", u"> q\n# H\n| t |\n---\n1 n\np"_s,
        {Block::quote({u"q"_s}), Block::heading(1, u"H"_s), Block::table({u"t"_s}, {}),
            Block::rule(), Block::list({ListItem {u"1."_s, u"n"_s}}), Block::paragraph(u"p"_s)}},
};

// GoogleTest wants these names unique and made of letters, digits and underscores, so a new row
// cannot have spaces in its name. The first one runs as Documents/MarkdownParserTest.Parses/Empty.
INSTANTIATE_TEST_SUITE_P(Documents, MarkdownParserTest, testing::ValuesIn(parseCases),
    [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

} // namespace
