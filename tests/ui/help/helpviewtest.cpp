/*
 * Checks how the help view ties its sidebar to its detail area, with three fixed topics or with
 * none. Each test builds its own view, shows it, moves the sidebar row or the selection, and reads
 * the result through shownDetail(), which looks at the stack's current widget. The selection is an
 * optional id, so an untouched view can be told from one with a chosen topic.
 */
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "ui/help/helpview.h"
#include "ui/help/markdownview.h"

using namespace Orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

// The tests index this list by position, so its order matters. One title holds markup to show that
// the sidebar keeps it as literal text, and two topics share an id to make a lookup by id
// ambiguous.
const QList<HelpTopic> topics = {
    {u"getting-started"_s, u"Getting Started"_s, u"# Getting Started\nWelcome."_s},
    {u"about"_s, u"<b>About</b>"_s, u"# <b>About</b>\nAbout page."_s},
    {u"about"_s, u"About, again"_s, u"# About, again\nSecond page with the same id."_s},
};

// What the detail area shows: the page's text, or the placeholder's text.
QString shownDetail(const HelpView &view)
{
    auto *stack = view.findChild<QStackedWidget *>();
    // The cast gives null when the current widget is the placeholder label, which is then read
    // below.
    if (auto *scroll = qobject_cast<QScrollArea *>(stack->currentWidget())) {
        auto *page = scroll->widget()->findChild<MarkdownView *>();
        return page ? page->markdown() : QString();
    }
    return qobject_cast<QLabel *>(stack->currentWidget())->text();
}

TEST(HelpViewTest, WithoutTopicsShowsThePlaceholder)
{
    HelpView view(QList<HelpTopic> {});
    view.show();
    EXPECT_EQ(view.selection(), std::nullopt);
    EXPECT_EQ(shownDetail(view), u"Select a topic to see help."_s);
    EXPECT_EQ(view.findChild<QListWidget *>()->count(), 0);
    EXPECT_EQ(view.minimumSize(), QSize(700, 480));
}

TEST(HelpViewTest, SelectsTheFirstTopicWhenShownAndFollowsTheSidebar)
{
    HelpView view(topics);
    auto *sidebar = view.findChild<QListWidget *>();
    ASSERT_EQ(sidebar->count(), 3);
    EXPECT_EQ(sidebar->item(1)->text(), u"<b>About</b>"_s);
    EXPECT_EQ(view.selection(), std::nullopt);

    view.show();
    EXPECT_EQ(view.selection(), u"getting-started"_s);
    EXPECT_EQ(sidebar->currentRow(), 0);
    EXPECT_EQ(shownDetail(view), topics[0].content);

    sidebar->setCurrentRow(1);
    EXPECT_EQ(view.selection(), u"about"_s);
    EXPECT_EQ(shownDetail(view), topics[1].content);

    // A second page with the same id shows the first page of that id.
    sidebar->setCurrentRow(2);
    EXPECT_EQ(view.selection(), u"about"_s);
    EXPECT_EQ(shownDetail(view), topics[1].content);

    view.setSelection(u"missing"_s);
    EXPECT_EQ(shownDetail(view), u"Select a topic to see help."_s);
}

TEST(HelpViewTest, PageKeepsAReadableWidthAtTheLeadingEdge)
{
    HelpView view(topics);
    view.resize(1400, 600);
    view.show();
    auto *page = view.findChild<MarkdownView *>();
    ASSERT_NE(page, nullptr);
    auto *scroll = view.findChild<QScrollArea *>();
    // Outer layout first: the inner one can only place the page once its parent has its final
    // size.
    scroll->widget()->layout()->activate();
    page->parentWidget()->layout()->activate();
    const QRect inViewport(page->mapTo(scroll->widget(), QPoint(0, 0)), page->size());
    EXPECT_EQ(inViewport.topLeft(), QPoint(20, 20));
    // The page is 680 wide and ends at x = 700, although the window is 1400 wide.
    EXPECT_EQ(page->width(), 720 - 40);

    auto *sidebar = view.findChild<QListWidget *>();
    EXPECT_EQ(sidebar->minimumWidth(), 200);
    EXPECT_EQ(sidebar->maximumWidth(), 320);
    EXPECT_EQ(sidebar->width(), 240);
}

} // namespace
