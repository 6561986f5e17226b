/*
 * Feeds small Markdown texts to MarkdownView and checks the widgets it builds: their text, fonts,
 * flags and geometry. Tests that measure positions first call layOut(), because geometry means
 * nothing until the view has a size and its layout has run; the others inspect the labels straight
 * after construction. Labels are looked up by their exact text, so inline markup has to be written
 * as the view renders it. The link test also replaces the desktop's URL handlers for its duration.
 */
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>

#include <gtest/gtest.h>

#include "ui/help/markdownview.h"
#include "ui/help/quoteview.h"

using namespace Orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

// The view's own labels in layout order (the blocks' children come after the blocks).
QList<QLabel *> labels(const QWidget &view)
{
    return view.findChildren<QLabel *>(Qt::FindChildrenRecursively);
}

// Compares the label's source text, not what is seen on screen: emphasised words need their tags,
// as in "First <i>paragraph</i>". Returns the first match, or null, which the table test uses to
// prove that a surplus cell was dropped.
QLabel *labelWithText(const QWidget &view, const QString &text)
{
    for (QLabel *label : labels(view)) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

void layOut(QWidget &view, int width)
{
    // A layout without height-for-width answers -1, and the view then gets a height of 600.
    // Otherwise it gets exactly the height its content asks for at this width.
    view.resize(width, view.heightForWidth(width) > 0 ? view.heightForWidth(width) : 600);
    view.show();
    // Runs the layout now instead of waiting for the event loop, so that the tests can read
    // geometry at once.
    view.layout()->activate();
}

TEST(MarkdownViewTest, EmptyPageShowsNothing)
{
    // Blank lines and a line of spaces only must not leave an empty label or block behind.
    MarkdownView view(u"\n\n  \n"_s);
    EXPECT_TRUE(labels(view).isEmpty());
    EXPECT_TRUE(view.findChildren<QWidget *>().isEmpty());
}

TEST(MarkdownViewTest, HeadingsShrinkByLevelAndStaySemibold)
{
    // Seven hashes still make a heading, which gets the size of level four.
    MarkdownView view(u"# One\n## Two\n### Three\n#### Four\n####### Seven\nBody"_s);
    const QStringList texts = {u"One"_s, u"Two"_s, u"Three"_s, u"Four"_s, u"Seven"_s};
    QList<QFont> fonts;
    for (const QString &text : texts) {
        QLabel *label = labelWithText(view, text);
        ASSERT_NE(label, nullptr) << text.toStdString();
        EXPECT_EQ(label->font().weight(), QFont::DemiBold) << text.toStdString();
        EXPECT_TRUE(label->wordWrap());
        fonts.append(label->font());
    }
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(fonts[i - 1].pointSizeF(), fonts[i].pointSizeF()) << "level " << i;
    // From level four on, headings are as large as body text, and only the weight sets them apart.
    EXPECT_EQ(fonts[4].pointSizeF(), fonts[3].pointSizeF());
    QLabel *body = labelWithText(view, u"Body"_s);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->font().pointSizeF(), fonts[3].pointSizeF());
    EXPECT_NE(body->font().weight(), QFont::DemiBold);
}

TEST(MarkdownViewTest, BlocksAreTwelveApartAndAllTextIsSelectable)
{
    MarkdownView view(u"First *paragraph*\n\nSecond paragraph\n- item"_s);
    layOut(view, 400);
    QLabel *first = labelWithText(view, u"First <i>paragraph</i>"_s);
    QLabel *second = labelWithText(view, u"Second paragraph"_s);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A label 20 high at
    // the top ends at row 19; the next one at 32 gives 32 - 19 - 1 = 12.
    EXPECT_EQ(second->geometry().top() - first->geometry().bottom() - 1, 12);
    for (QLabel *label : labels(view)) {
        EXPECT_EQ(
            label->textInteractionFlags() & Qt::TextSelectableByMouse, Qt::TextSelectableByMouse)
            << label->text().toStdString();
        EXPECT_EQ(label->textInteractionFlags() & Qt::TextSelectableByKeyboard,
            Qt::TextSelectableByKeyboard);
    }
}

TEST(MarkdownViewTest, MixedListSharesOneRightAlignedMarkerColumn)
{
    // The last item has no dot after its number, yet it counts as a list item and its marker is
    // shown as "2.".
    MarkdownView view(u"- bullet\n10. ten\n2 two"_s);
    layOut(view, 400);
    QLabel *bullet = labelWithText(view, u"•"_s);
    QLabel *ten = labelWithText(view, u"10."_s);
    QLabel *two = labelWithText(view, u"2."_s);
    QLabel *text = labelWithText(view, u"ten"_s);
    ASSERT_TRUE(bullet && ten && two && text);
    EXPECT_EQ(bullet->textFormat(), Qt::PlainText);
    // Right edges line up, the column is at least 16 wide, and the text starts 6 after it.
    EXPECT_EQ(bullet->geometry().right(), ten->geometry().right());
    EXPECT_EQ(two->geometry().right(), ten->geometry().right());
    EXPECT_GE(ten->geometry().right() + 1 - bullet->parentWidget()->contentsRect().left(), 16);
    EXPECT_GE(text->geometry().left() - ten->geometry().right() - 1, 6);
    // The marker column is as wide as its widest marker but at least 16. With a marker 20 wide the
    // text starts at 26, with one 12 wide at 22.
    EXPECT_EQ(text->geometry().left() - qMax(16, ten->geometry().width()), 6);
    EXPECT_EQ(two->geometry().top() - ten->geometry().bottom() - 1, 4);
    EXPECT_TRUE(text->wordWrap());
}

TEST(MarkdownViewTest, TableShowsExactlyOneCellPerHeader)
{
    MarkdownView view(u"| A | B | C |\n|---|---|---|\n| a1 |\n| b1 | b2 | b3 | extra |"_s);
    auto *grid = view.findChild<QGridLayout *>();
    ASSERT_NE(grid, nullptr);
    // Three header cells and two rows of three: the short row is filled up with empty cells and
    // the long one loses its fourth.
    EXPECT_EQ(grid->count(), 9);
    EXPECT_EQ(labelWithText(view, u"extra"_s), nullptr);
    for (int column = 0; column < 3; ++column) {
        auto *header = qobject_cast<QLabel *>(grid->itemAtPosition(0, column)->widget());
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->font().bold());
        EXPECT_FALSE(header->wordWrap());
    }
    auto *shortRowEnd = qobject_cast<QLabel *>(grid->itemAtPosition(1, 2)->widget());
    ASSERT_NE(shortRowEnd, nullptr);
    EXPECT_TRUE(shortRowEnd->text().isEmpty());
    auto *b3 = qobject_cast<QLabel *>(grid->itemAtPosition(2, 2)->widget());
    ASSERT_NE(b3, nullptr);
    EXPECT_EQ(b3->text(), u"b3"_s);
    EXPECT_TRUE(b3->wordWrap());
    EXPECT_EQ(grid->horizontalSpacing(), 16);
    EXPECT_EQ(grid->verticalSpacing(), 6);
}

TEST(MarkdownViewTest, WrappedTextIsNeverCut)
{
    // The blocks below put long text in a heading, a paragraph, a list item, a quote and table
    // cells, so that each kind has to report its wrapped height correctly.
    const QString longText = u"words that need several lines at this narrow width, "_s.repeated(4);
    MarkdownView view(u"# "_s + longText + u"\n"_s + longText + u"\n\n- "_s + longText + u"\n\n> "_s
        + longText + u"\n\n| Short | Long |\n|---|---|\n| a | "_s + longText + u" |\n| "_s
        + longText + u" | b |\n| c | "_s + longText.left(70) + u" |\n| d | "_s + longText.left(130)
        + u" |"_s);
    // Cells of one column differ in length, so that each would pick a different width; a wide
    // view leaves room to spare, a narrow one makes every text wrap.
    for (const int width : {320, 700}) {
        layOut(view, width);
        int wrapped = 0;
        for (QLabel *label : labels(view)) {
            if (!label->wordWrap())
                continue;
            ++wrapped;
            EXPECT_LE(label->width(), width) << label->text().toStdString();
            // The height given must cover what the text needs at the width it really got; a
            // smaller one would cut off the last lines.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << width << ": " << label->text().toStdString();
        }
        // Heading, paragraph, list item and quote line make 4, and four table rows of two cells
        // make 8. Table headers and the list marker do not wrap. The exact count keeps the loop
        // from passing because labels were skipped.
        EXPECT_EQ(wrapped, 12);
    }
}

TEST(MarkdownViewTest, QuoteLinesAreItalicAndPadded)
{
    MarkdownView view(u"> first\n> second"_s);
    layOut(view, 400);
    auto *quote = view.findChild<QuoteView *>();
    ASSERT_NE(quote, nullptr);
    QLabel *first = labelWithText(view, u"first"_s);
    QLabel *second = labelWithText(view, u"second"_s);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->parentWidget(), quote);
    EXPECT_TRUE(first->font().italic());
    // Relative to the quote block, which is the label's parent, so this is the block's own
    // padding.
    EXPECT_EQ(first->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(second->geometry().top() - first->geometry().bottom() - 1, 6);
    EXPECT_EQ(quote->width(), view.width());
    // The quote's text colour is partly transparent, which sets it off from body text.
    EXPECT_LT(first->palette().color(QPalette::WindowText).alphaF(), 1.0);
}

// Records URLs instead of opening them. QDesktopServices calls the slot by its name, "open", so
// the class needs Q_OBJECT and the moc include at the end.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

TEST(MarkdownViewTest, LinksOpenInTheBrowserButPageLinksAndUnsafeOnesDoNot)
{
    LinkCatcher catcher;
    // The unwanted schemes are caught as well: a link opened by mistake then shows up in the list
    // and does not reach the desktop.
    for (const char *scheme : {"https", "javascript", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");

    MarkdownView view(
        u"See [Browsing](browsing.md), [the site](https://example.com/a) and [x](javascript:alert(1))."_s);
    QLabel *label = view.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    // The link to another page and the javascript one keep their words but lose the anchor; only
    // the https link remains clickable.
    EXPECT_EQ(
        label->text(), u"See Browsing, <a href=\"https://example.com/a\">the site</a> and x."_s);
    EXPECT_TRUE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    EXPECT_FALSE(label->openExternalLinks());

    // The signal is emitted by hand, so the view's handler is tested on its own, even with
    // addresses that its text never offers as links.
    Q_EMIT label->linkActivated(u"https://example.com/a"_s);
    Q_EMIT label->linkActivated(u"javascript:alert(1)"_s);
    Q_EMIT label->linkActivated(u"file:///etc/passwd"_s);
    EXPECT_EQ(catcher.opened, QList<QUrl>({QUrl(u"https://example.com/a"_s)}));

    // The handlers belong to the whole process, while the catcher lives only until this test
    // returns.
    for (const char *scheme : {"https", "javascript", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

} // namespace

#include "markdownviewtest.moc"
