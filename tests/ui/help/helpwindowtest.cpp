/*
 * Exercises the shared help window through HelpWindow::show(), which takes no arguments and
 * returns nothing the tests use. They therefore find the window among the application's top-level
 * widgets, hidden ones included, and that is how a closed window is told from a destroyed one. The
 * window outlives each test, so its state carries over from one to the next, and the first test
 * must run before anything else has opened it.
 */
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/help/helpview.h"
#include "ui/help/helpwindow.h"
#include "ui/help/markdownview.h"

using namespace Orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

QList<HelpView *> helpWindows()
{
    QList<HelpView *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *view = qobject_cast<HelpView *>(widget))
            windows.append(view);
    }
    return windows;
}

// One window for the whole run: the cases follow each other in this one test.
TEST(HelpWindowTest, OneWindowThatComesBackAsItWasLeft)
{
    // Holds only while no earlier test in the same process has opened the help window.
    ASSERT_TRUE(helpWindows().isEmpty());
    HelpWindow::show();
    HelpWindow::show();
    ASSERT_EQ(helpWindows().size(), 1);
    HelpView *window = helpWindows().first();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Orvanta Help"_s);
    EXPECT_EQ(window->size(), QSize(900, 600));
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));

    // The shipped pages are read from the folder beside the executable.
    ASSERT_GE(window->topics().size(), 2);
    EXPECT_EQ(window->selection(), u"getting-started"_s);

    auto *sidebar = window->findChild<QListWidget *>();
    sidebar->setCurrentRow(1);
    const QString chosen = window->topics()[1].id;
    ASSERT_EQ(window->selection(), chosen);
    window->resize(950, 650);
    window->move(40, 30);
    // The position is read back instead of assuming (40, 30), since the platform may place the
    // window elsewhere.
    const QPoint position = window->pos();

    ASSERT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    // Still listed after close(), so the window was only hidden and the pointers to it and its
    // sidebar stay valid.
    ASSERT_EQ(helpWindows(), QList<HelpView *>({window}));

    HelpWindow::show();
    ASSERT_EQ(helpWindows(), QList<HelpView *>({window}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->selection(), chosen);
    EXPECT_EQ(sidebar->currentRow(), 1);
    EXPECT_EQ(window->size(), QSize(950, 650));
    EXPECT_EQ(window->pos(), position);
}

TEST(HelpWindowTest, EscapeAndCtrlWCloseIt)
{
    HelpWindow::show();
    ASSERT_EQ(helpWindows().size(), 1);
    HelpView *window = helpWindows().first();
    auto *sidebar = window->findChild<QListWidget *>();
    // The first label inside the page stands for a reader who has clicked into the text.
    auto *page = window->findChild<MarkdownView *>()->findChild<QLabel *>();
    ASSERT_NE(page, nullptr);
    const struct
    {
        const char *label;
        QWidget *focus;
        QKeyCombination keys;
    } cases[] = {
        {"Escape in the topics", sidebar, QKeyCombination(Qt::Key_Escape)},
        {"Escape on the page", page, QKeyCombination(Qt::Key_Escape)},
        {"Ctrl+W in the topics", sidebar, Qt::CTRL | Qt::Key_W},
        {"Ctrl+W on the page", page, Qt::CTRL | Qt::Key_W},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The previous case closed the window, so each one opens it again and waits until it is
        // active; setFocus() gives a widget the keyboard focus only in an active window.
        HelpWindow::show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        c.focus->setFocus();
        QTest::keyClick(c.focus, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_FALSE(window->isVisible());
    }
    // Closed, not destroyed: it comes back as it was.
    EXPECT_EQ(helpWindows(), QList<HelpView *>({window}));
}

TEST(HelpWindowTest, DoesNotKeepTheApplicationAlive)
{
    HelpWindow::show();
    QWidget mainWindow;
    mainWindow.show();
    // Without this setting exec() would not return when the last window closes, and only the
    // deadline would end it.
    ASSERT_TRUE(QApplication::quitOnLastWindowClosed());
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    // Closing the only main window ends the event loop although the help window is open.
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    // A deadline, so that a regression fails instead of hanging.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(1); });
    // The exit code tells the two endings apart: 0 when closing the main window quits the
    // application, 1 when the deadline fires.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(lastWindowClosed.count(), 1);
}

} // namespace
