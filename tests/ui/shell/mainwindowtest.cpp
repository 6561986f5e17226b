/*
 * Tests the application from its main windows: menus and shortcuts, sheets and alerts, remembered
 * layout, connecting, trusting, uploading and saving a site. The fixture owns one OrvantaApp with
 * a secret store and dialogs made for tests, and the windows it opens share its session, site
 * store and transfer manager, so what is done in one window is often checked in another. Servers
 * are real FTP processes, scripted peers or a fake SSH client, started by the tests that need
 * them. Sheets and connections work through the event loop, so the usual pattern is to act, wait
 * with eventually() and then compare.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QToolButton>

#include "session/connectionlog.h"
#include "session/sessionmanager.h"
#include "sites/sitestore.h"
#include "support/fakesshclient.h"
#include "support/ftpserverprocess.h"
#include "support/memorysecretstore.h"
#include "support/scriptedftppeer.h"
#include "support/testcertificates.h"
#include "support/testfiles.h"
#include "ui/shell/aboutview.h"
#include "ui/browser/browsersettings.h"
#include "ui/browser/connectingview.h"
#include "ui/browser/filelist.h"
#include "ui/browser/pathbar.h"
#include "ui/browser/remotepane.h"
#include "ui/transfers/folderbatchesview.h"
#include "ui/transfers/transferqueueview.h"
#include "ui/help/helpview.h"
#include "ui/log/connectionlogwindow.h"
#include "ui/shell/connectionbar.h"
#include "ui/shell/contentview.h"
#include "ui/shell/layoutsettings.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/orvantaapp.h"
#include "ui/sites/siteeditorview.h"
#include "ui/sites/sitespane.h"
#include "ui/trust/trustcertificatesheet.h"
#include "ui/uitesthelpers.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// Editors that were closed may still be children of the window, so only a visible one counts. Null
// means that no editor is open, and one test waits for that.
SiteEditorView *openEditor(QWidget *window)
{
    for (SiteEditorView *candidate : window->findChildren<SiteEditorView *>()) {
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

// Looks the action up by its object name, which stays the same when the text in the menu changes.
// The result is null if the window has no action of that name.
QAction *action(MainWindow *window, const char *name)
{
    return window->findChild<QAction *>(QString::fromLatin1(name));
}

// Collects every visible dialog of the type, so a test can show that there is exactly one and not
// merely one or more.
template<typename Dialog> QList<Dialog *> allOpenOver(QWidget *window)
{
    QList<Dialog *> open;
    for (Dialog *dialog : window->findChildren<Dialog *>()) {
        if (dialog->isVisible())
            open.append(dialog);
    }
    return open;
}

// Gives the first of the visible dialogs or null, which lets a test also check that a window has
// none over it.
template<typename Dialog> Dialog *openOver(QWidget *window)
{
    const QList<Dialog *> open = allOpenOver<Dialog>(window);
    return open.isEmpty() ? nullptr : open.first();
}

// Shortcuts go to the active window, so this comes ahead of the key clicks that depend on one, and
// again after another window may have taken the activation.
bool activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// m_app is declared last, so it starts with the temporary data home and settings already in place
// and is destroyed while the secret store and the dialogs it was given still exist.
class MainWindowTest : public testing::Test
{
protected:
    TemporaryDataHome m_dataHome;
    TemporarySettings m_settings;
    MemorySecretStore m_secrets;
    FakeDialogProvider m_dialogs;
    OrvantaApp m_app {m_secrets, m_dialogs};
};

TEST_F(MainWindowTest, WindowsShareTheModelsAndTheSiteStoreIsMadeWithTheFirst)
{
    EXPECT_EQ(m_app.siteStore(), nullptr);
    MainWindow *first = m_app.newWindow();
    ASSERT_NE(m_app.siteStore(), nullptr);
    // Kept to show further down that a second window uses this same store and does not replace it.
    SiteStore *store = m_app.siteStore();
    // 1000 by 640 where the screen has room for it; within the screen where it has not.
    const QRect available = first->screen()->availableGeometry();
    // The frame, title bar included, has to lie within the part of the screen that panels leave
    // free.
    EXPECT_TRUE(available.contains(first->frameGeometry()));
    // The 100 pixels beyond 1000 by 640 in each direction leave room for the frame. On a smaller
    // screen the window must fill the free width or the free height, so it shrinks no further than
    // it has to.
    if (available.width() >= 1100 && available.height() >= 740)
        EXPECT_EQ(first->size(), QSize(1000, 640));
    else
        EXPECT_TRUE(first->frameGeometry().width() == available.width()
            || first->frameGeometry().height() == available.height());
    EXPECT_GE(first->minimumSizeHint().width(), 720);

    action(first, "newWindow")->trigger();
    ASSERT_EQ(m_app.windows().size(), 2);
    EXPECT_EQ(m_app.siteStore(), store);
    EXPECT_NE(m_app.windows().at(1), first);
}

TEST_F(MainWindowTest, MenuItemsAndShortcuts)
{
    MainWindow *window = m_app.newWindow();
    const QList<QAction *> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus.at(1)->text(), QStringLiteral("&Edit"));
    EXPECT_EQ(action(window, "preferences")->text(), QStringLiteral("Preferences…"));
    EXPECT_EQ(action(window, "preferences")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QStringList file;
    // Separators are left out, so the comparison covers the wording and order of the items but not
    // how they are grouped.
    for (QAction *item : menus.at(0)->menu()->actions()) {
        if (!item->isSeparator())
            file << item->text();
    }
    EXPECT_EQ(file,
        (QStringList {QStringLiteral("New Window"), QStringLiteral("New Site…"),
            QStringLiteral("Connect to Server…"), QStringLiteral("Save as Site…"),
            QStringLiteral("Upload Files…"), QStringLiteral("Upload Folder…"),
            QStringLiteral("Synchronize…"), QStringLiteral("Synchronize Again"),
            QStringLiteral("Quit")}));
    EXPECT_EQ(action(window, "uploadFiles")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    // Nowhere to upload to before a connection.
    EXPECT_FALSE(action(window, "uploadFiles")->isEnabled());
    EXPECT_FALSE(action(window, "uploadFolder")->isEnabled());
    EXPECT_FALSE(action(window, "synchronize")->isEnabled());
    EXPECT_FALSE(window->synchronizeAgainMenu()->isEnabled());
    EXPECT_EQ(action(window, "connectToServer")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    // Nothing to save while no quick connection is up.
    EXPECT_FALSE(action(window, "saveAsSite")->isEnabled());
    EXPECT_EQ(action(window, "newWindow")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(
        action(window, "newSite")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // The offscreen theme, like qt6ct, binds nothing to QKeySequence::Quit.
    ASSERT_TRUE(QKeySequence::keyBindings(QKeySequence::Quit).isEmpty());
    EXPECT_EQ(action(window, "quit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(action(window, "help")->text(), QStringLiteral("Orvanta Help"));
    EXPECT_EQ(action(window, "help")->shortcuts(),
        (QList<QKeySequence> {QKeySequence(Qt::CTRL | Qt::Key_Question),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Question), QKeySequence(Qt::Key_F1)}));
    EXPECT_EQ(action(window, "about")->text(), QStringLiteral("About Orvanta"));
    EXPECT_EQ(action(window, "showHiddenFiles")->text(), QStringLiteral("Show Hidden Files"));
    EXPECT_EQ(action(window, "showHiddenFiles")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    EXPECT_TRUE(action(window, "showHiddenFiles")->isCheckable());

    // Each help key triggers once: two of its sequences matching one press would be an
    // ambiguous shortcut, which triggers nothing. A US layout types "?" as Shift+/, so that
    // press arrives as Ctrl+Shift+?; it opens the help window.
    const auto helpWindowShown = [] {
        for (const QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<const HelpView *>(widget) && widget->isVisible())
                return true;
        }
        return false;
    };
    ASSERT_FALSE(helpWindowShown());
    ASSERT_TRUE(activate(window));
    QSignalSpy help(window, &MainWindow::helpRequested);
    // The key arrives with Shift held, and the count of one shows that it matched a single
    // shortcut of the three.
    QTest::keyClick(window, Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(help.count(), 1);
    EXPECT_TRUE(helpWindowShown());
    // The help window that just opened may have become the active one, and the next key has to
    // reach the main window.
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_Question, Qt::ControlModifier);
    EXPECT_EQ(help.count(), 2);
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_EQ(help.count(), 3);

    QSignalSpy quit(&m_app, &OrvantaApp::quitRequested);
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(MainWindowTest, NewSiteAndAboutOpenOverTheActiveWindowOnly)
{
    MainWindow *first = m_app.newWindow();
    MainWindow *second = m_app.newWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    // With one site already in the store, the one added from the sheet has to appear at index 1,
    // behind it, which the checks below use.
    m_app.siteStore()->add(Site(), {});

    ASSERT_TRUE(activate(second));
    QTest::keyClick(second, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    auto *editor = openOver<SiteEditorView>(second);
    ASSERT_NE(editor, nullptr);
    // Both windows have the same shortcut; the sheet belongs over the active one alone.
    EXPECT_EQ(openOver<SiteEditorView>(first), nullptr);
    editor->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("From menu"));
    editor->findChild<QLineEdit *>(QStringLiteral("host"))->setText(QStringLiteral("h"));
    buttonWithText(editor, QStringLiteral("Add"))->click();
    ASSERT_EQ(m_app.siteStore()->sites().size(), 2);
    EXPECT_EQ(m_app.siteStore()->sites().at(1).name, QStringLiteral("From menu"));

    // Cancelling adds nothing.
    action(second, "newSite")->trigger();
    buttonWithText(openOver<SiteEditorView>(second), QStringLiteral("Cancel"))->click();
    EXPECT_EQ(m_app.siteStore()->sites().size(), 2);

    // Triggered on the first window's own action, so About must open there although the second
    // window was used last.
    action(first, "about")->trigger();
    auto *about = openOver<AboutView>(first);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowModality(), Qt::WindowModal);
    EXPECT_EQ(openOver<AboutView>(second), nullptr);
}

// Every window says what it is in its title bar, not only "Orvanta".
TEST_F(MainWindowTest, EveryWindowIsTitledByWhatItIs)
{
    MainWindow *window = m_app.newWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Site site;
    site.name = QStringLiteral("Saved");
    site.host = QStringLiteral("h");
    m_app.siteStore()->add(site, {});
    // Pairs each way of opening a dialog with the title it must have. The functions refer to the
    // local window and site, which outlive the loop that calls them.
    const QList<std::pair<std::function<void()>, QString>> openings {
        {[&] { action(window, "newSite")->trigger(); }, QStringLiteral("New Site")},
        {[&] { action(window, "connectToServer")->trigger(); },
            QStringLiteral("Connect to Server")},
        {[&] { window->contentView()->sitesPane()->showEditSheet(site); },
            QStringLiteral("Edit Site")},
        {[&] { action(window, "about")->trigger(); }, QStringLiteral("About Orvanta")},
    };
    for (const auto &[open, title] : openings) {
        open();
        QDialog *dialog = openOver<QDialog>(window);
        ASSERT_NE(dialog, nullptr) << title.toStdString();
        EXPECT_EQ(dialog->windowTitle(), title);
        dialog->reject();
        // The next dialog is opened only when this one is gone, or openOver() could return the old
        // one and its title would be compared with the wrong text.
        ASSERT_TRUE(eventually([&] { return openOver<QDialog>(window) == nullptr; }));
    }
}

/// Drags a splitter's handle by @p distance along the splitter, as a mouse would.
void dragHandle(QSplitter *splitter, int handle, int distance)
{
    // Handle 1 is the grip between the first and the second widget, handle 2 the one between the
    // second and the third. Handle 0 lies before the first widget and is kept hidden by Qt.
    QSplitterHandle *grip = splitter->handle(handle);
    const QPoint from = grip->rect().center();
    const QPoint to = from
        + (splitter->orientation() == Qt::Horizontal ? QPoint(distance, 0) : QPoint(0, distance));
    // The event carries the global position as well as the local one, because a splitter handle
    // works out its new place from the global one.
    const auto send = [grip](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, grip->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(grip, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    // On release no button is held any more, while the button that caused the event is still the
    // left one.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The sidebar's width, the transfer panel's height and the window's size and place are the
// user's: dragged or set, they hold in the next window, as in the next run.
TEST_F(MainWindowTest, SplittersAndTheWindowsPlaceAreRemembered)
{
    MainWindow *window = m_app.newWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // 760 is wider than the window's minimum of 720, so the size is taken as it is and can be
    // compared exactly later.
    const QRect placed(QPoint(30, 40), QSize(760, 520));
    window->setGeometry(placed);
    ASSERT_TRUE(eventually([&] { return window->geometry() == placed; }));

    QSplitter *sidebar = window->contentView()->splitter();
    const int sidebarBefore = sidebar->sizes().constFirst();
    // Moves the divider 40 pixels to the right, all of which the sidebar must gain.
    dragHandle(sidebar, 1, 40);
    const int sidebarAfter = sidebar->sizes().constFirst();
    EXPECT_EQ(sidebarAfter, sidebarBefore + 40);

    // The transfer panel shows with a row, and its border with the listing can be dragged.
    const Transfer waiting(QUrl::fromLocalFile(QStringLiteral("/tmp/x")), QStringLiteral("/x"),
        Transfer::Direction::download);
    // The test connects to no server, so this row only serves to make the panel appear and no file
    // is moved.
    m_app.transferManager().enqueue(waiting);
    RemotePane *pane = window->contentView()->remotePane();
    auto *paneSplitter = pane->findChild<QSplitter *>(QStringLiteral("paneSplitter"));
    ASSERT_NE(paneSplitter, nullptr);
    // Dragged once the handle has its place above the panel.
    ASSERT_TRUE(eventually([&] {
        return pane->transferQueue()->isVisible()
            && paneSplitter->handle(2)->geometry().bottom() + 1
            == pane->transferQueue()->geometry().top();
    }));
    const int panelBefore = pane->transferQueue()->height();
    // A negative distance moves the border up, so the panel below it grows by 60.
    dragHandle(paneSplitter, 2, -60);
    const int panelAfter = pane->transferQueue()->height();
    EXPECT_EQ(panelAfter, panelBefore + 60);
    // Cancelled, its row stays, and closing the last window has nothing to ask.
    m_app.transferManager().cancel(waiting);
    window->close();
    // The next window is made when this one has left the list, so its layout can come only from
    // what was remembered.
    ASSERT_TRUE(eventually([&] { return m_app.windows().isEmpty(); }));

    MainWindow *next = m_app.newWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(next));
    EXPECT_EQ(next->geometry(), placed);
    EXPECT_EQ(next->contentView()->splitter()->sizes().constFirst(), sidebarAfter);
    RemotePane *nextPane = next->contentView()->remotePane();
    ASSERT_TRUE(eventually([&] { return nextPane->transferQueue()->isVisible(); }));
    // The panel is shown for the cancelled row first and gets its height as the layout settles, so
    // the height is waited for.
    EXPECT_TRUE(eventually([&] { return nextPane->transferQueue()->height() == panelAfter; }))
        << nextPane->transferQueue()->height() << " instead of " << panelAfter;
}

// Under a 2x scale on a 1400 by 900 screen (700 by 450 points), the window, its minimum size
// and the disconnect button all fit the screen.
TEST_F(MainWindowTest, OnASmallScreenTheWindowNeverOpensLargerThanTheScreen)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // A window left larger than this screen in an earlier run.
    LayoutSettings::setWindowGeometry(QByteArray());
    MainWindow *window = m_app.newWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect available = window->screen()->availableGeometry();
    // Adds the screen's size and scale to every failure from here on, since the result depends on
    // the screen the test runs on.
    SCOPED_TRACE(QStringLiteral("available %1x%2, ratio %3")
                     .arg(available.width())
                     .arg(available.height())
                     .arg(window->devicePixelRatioF())
                     .toStdString());
    EXPECT_TRUE(available.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " min "
        << window->minimumSizeHint().width() << "x" << window->minimumSizeHint().height();
    // A minimum larger than the screen would push the window past its edges whatever size it was
    // given.
    EXPECT_LE(window->minimumSizeHint().width(), available.width());
    EXPECT_LE(window->minimumSizeHint().height(), available.height());

    Site site;
    site.name = QStringLiteral("Small");
    site.host = server.host();
    site.port = server.port();
    site.username = server.user();
    site.security = ConnectionSecurity::plain;
    m_app.session().connect(site, server.password());
    ASSERT_TRUE(
        eventually([&] { return m_app.session().isConnected() && !m_app.session().isLoading(); }));
    auto *power = window->findChild<ConnectionBar *>()->findChild<QToolButton *>(
        QStringLiteral("disconnect"));
    ASSERT_NE(power, nullptr);
    ASSERT_TRUE(eventually([&] { return power->isVisible(); }));
    // The button's corner is mapped to global coordinates, the ones the screen's free area is
    // given in.
    const QRect button(power->mapToGlobal(QPoint(0, 0)), power->size());
    EXPECT_TRUE(available.contains(button));
    // Measured again because the connected layout has replaced the first one and may need more
    // room.
    EXPECT_TRUE(available.contains(window->frameGeometry()));
}

TEST_F(MainWindowTest, TheSidebarAsksAndTheWindowOpensOneNewSiteSheet)
{
    MainWindow *window = m_app.newWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *add
        = window->contentView()->sitesPane()->findChild<QToolButton *>(QStringLiteral("addSite"));
    ASSERT_NE(add, nullptr);
    add->click();
    SiteEditorView *editor = openOver<SiteEditorView>(window);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);

    // Asking again, from the sidebar or the menu, brings back the open sheet.
    add->click();
    action(window, "newSite")->trigger();
    // The whole list is compared with the one editor, which rules out a second sheet as well as a
    // new one in place of the first.
    EXPECT_EQ(allOpenOver<SiteEditorView>(window), QList<SiteEditorView *> {editor});

    editor->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("First"));
    editor->findChild<QLineEdit *>(QStringLiteral("host"))->setText(QStringLiteral("h1"));
    editor->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("pw"));
    buttonWithText(editor, QStringLiteral("Add"))->click();
    ASSERT_EQ(m_app.siteStore()->sites().size(), 1);
    const Site added = m_app.siteStore()->sites().at(0);
    EXPECT_EQ(added.name, QStringLiteral("First"));
    // No colour was picked in the sheet, so gray is what a new site starts with.
    EXPECT_EQ(added.color, SiteColor::gray);
    // The password is read back through the store, which shows that Add handed it over together
    // with the site.
    EXPECT_EQ(m_app.siteStore()->password(added), QStringLiteral("pw"));
    EXPECT_TRUE(allOpenOver<SiteEditorView>(window).isEmpty());
}

TEST_F(MainWindowTest, AnAddressThatCannotBeReadSaysWhyAndConnectsNowhere)
{
    // The space in "my host" makes the address unreadable. A window is opened and returned all the
    // same, because the alert needs one to appear in.
    MainWindow *window = m_app.openAddress(QStringLiteral("ftp://my host/pub"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *alert = window->findChild<QMessageBox *>(QStringLiteral("addressAlert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(),
        QStringLiteral("Could not open the address: An address has no spaces or control "
                       "characters."));
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    EXPECT_FALSE(m_app.session().isConnecting());
    EXPECT_FALSE(m_app.session().isConnected());
}

// A connect replaces the working connection only once it has logged in. Meanwhile the pane
// says where it is going (host and port, a busy bar) and Cancel or Escape stops the attempt
// for real; a cancelled or failed attempt leaves the working session on screen.
TEST_F(MainWindowTest, AConnectAttemptCanBeCancelledAndNeitherItNorAFailureDropsTheSession)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // Atomic because it is set in the peer's handler, which need not run on the test's thread.
    std::atomic<bool> closedByClient = false;
    // This server takes the connection and sends no greeting, so the login can neither succeed nor
    // fail by itself; the handler only waits for the client to hang up.
    ScriptedFtpPeer silent([&](ScriptedFtpConnection &connection) {
        closedByClient = connection.waitForClientClose();
    });
    MainWindow *window = m_app.newWindow();
    ASSERT_TRUE(activate(window));
    SessionManager &session = m_app.session();
    RemotePane *pane = window->contentView()->remotePane();
    Site working;
    working.name = QStringLiteral("Working");
    working.host = server.host();
    working.port = server.port();
    working.username = server.user();
    working.security = ConnectionSecurity::plain;
    session.connect(working, server.password());
    ASSERT_TRUE(eventually([&] { return pane->showsConnectedLayout() && !session.isLoading(); }));
    // Kept to show at the end that a failed attempt leaves the same entries in place.
    const QList<RemoteEntry> listing = session.entries();

    Site stalling;
    stalling.name = QStringLiteral("Silent");
    stalling.host = silent.host();
    stalling.port = silent.port();
    stalling.security = ConnectionSecurity::plain;
    // The site connected before must survive this attempt. The connecting view is expected as soon
    // as connect() returns, so nothing is waited for.
    session.connect(stalling, QString());
    ConnectingView *connecting = pane->connectingView();
    ASSERT_TRUE(connecting->isVisible());
    EXPECT_EQ(connecting->title(), QStringLiteral("Connecting to Silent…"));
    EXPECT_EQ(connecting->description(),
        QStringLiteral("%1, port %2").arg(silent.host()).arg(silent.port()));
    auto *busy = connecting->findChild<QProgressBar *>(QStringLiteral("connectingProgress"));
    ASSERT_NE(busy, nullptr);
    // The busy bar is checked through its accessibility interface as well: role, name and that it
    // is not reported as invisible.
    QAccessibleInterface *busyAccessible = QAccessible::queryAccessibleInterface(busy);
    ASSERT_NE(busyAccessible, nullptr);
    EXPECT_EQ(busyAccessible->role(), QAccessible::ProgressBar);
    EXPECT_FALSE(busyAccessible->state().invisible);
    EXPECT_EQ(busyAccessible->text(QAccessible::Name), QStringLiteral("Connecting"));
    EXPECT_TRUE(connecting->cancelButton()->isVisible());
    // Escape is pressed only after the connection has arrived at the server; otherwise there would
    // be none whose closing could be seen.
    ASSERT_TRUE(eventually([&] { return silent.connectionCount() == 1; }));

    QTest::keyClick(window, Qt::Key_Escape);
    // The attempt has to be over when the key press returns, with the earlier site's name back in
    // the connection bar.
    EXPECT_FALSE(session.isConnecting());
    EXPECT_TRUE(pane->showsConnectedLayout());
    EXPECT_EQ(pane->connectionBar()->title(), QStringLiteral("Working"));
    // closedByClient is read only after the handler has finished, when its value is final.
    ASSERT_TRUE(silent.waitForHandled(1));
    EXPECT_TRUE(closedByClient) << "the attempt's connection was left open";

    // A failure: the error is shown over the session that is still there.
    QTcpServer closed;
    // Listening lets the system choose a free port. Once the listener is closed below, nothing
    // answers there and a connect is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    Site refused = stalling;
    refused.name = QStringLiteral("Refused");
    refused.port = closed.serverPort();
    closed.close();
    session.connect(refused, QString());
    // The session is connected throughout, to the working site, so the end of this attempt shows
    // in the error and not in isConnected().
    ASSERT_TRUE(eventually([&] { return session.hasError(); }));
    EXPECT_FALSE(session.isConnecting());
    EXPECT_TRUE(pane->showsConnectedLayout());
    EXPECT_EQ(session.currentSite()->name, QStringLiteral("Working"));
    EXPECT_EQ(session.entries(), listing);
    ASSERT_NE(window->contentView()->errorAlert(), nullptr);
    // The title is read once more as a screen reader gets it, to make sure that this name did not
    // change to the site that failed.
    QAccessibleInterface *title = QAccessible::queryAccessibleInterface(
        pane->connectionBar()->findChild<QLabel *>(QStringLiteral("title")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Working"));
}

// View ▸ Show Log: what was sent and received, as plain text, the password hidden.
TEST_F(MainWindowTest, TheLogShowsTheExchangeWithThePasswordHidden)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    MainWindow *window = m_app.newWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Site site;
    site.name = QStringLiteral("Logged");
    site.host = server.host();
    site.port = server.port();
    site.username = server.user();
    site.security = ConnectionSecurity::plain;
    SessionManager &session = m_app.session();
    session.connect(site, server.password());
    ASSERT_TRUE(eventually([&] { return session.isConnected() && !session.isLoading(); }));

    QAction *showLog = action(window, "showLog");
    ASSERT_NE(showLog, nullptr);
    EXPECT_EQ(showLog->text(), QStringLiteral("Show Log"));
    showLog->trigger();
    auto *log = window->findChild<ConnectionLogWindow *>();
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(log));
    EXPECT_EQ(log->windowTitle(), QStringLiteral("Connection Log"));
    QPlainTextEdit *text = log->text();
    EXPECT_TRUE(text->isReadOnly());
    // The text view keeps as many lines as the log itself holds, so neither cuts off what the
    // other still has.
    EXPECT_EQ(text->maximumBlockCount(), ConnectionLog::capacity);
    // What a screen reader reads is what is shown.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->textInterface(), nullptr);
    const auto shown = [&] {
        return accessible->textInterface()->text(0, accessible->textInterface()->characterCount());
    };
    // In FTP, 226 closes a data transfer, so once it is shown the lines of the login and of the
    // first listing are all in the text.
    ASSERT_TRUE(eventually([&] { return shown().contains(QStringLiteral("← 226")); }))
        << shown().toStdString();
    const QString all = shown();
    EXPECT_TRUE(all.contains(QStringLiteral("→ USER ") + server.user())) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("→ PASS ••••"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("← 230"))) << all.toStdString();
    // The dots being there is not enough: the password must not appear anywhere else in the text
    // either.
    EXPECT_FALSE(all.contains(server.password())) << all.toStdString();

    // Lines that arrive later are added; a server's markup stays text.
    const qsizetype listings = text->toPlainText().count(QStringLiteral("→ PASV"));
    session.refresh();
    EXPECT_TRUE(
        eventually([&] { return text->toPlainText().count(QStringLiteral("→ PASV")) > listings; }));
    // The refresh must be finished before a line is added by hand, or one of its own lines could
    // end up last.
    ASSERT_TRUE(eventually([&] { return !session.isLoading(); }));
    // Put into the log directly, since the server would not send such a reply. The 1 comes back as
    // "[1]" in front of the line, and the markup must come back letter for letter.
    session.log().append({1, ExchangeLine::Direction::received, QStringLiteral("550 <b>no</b>")});
    EXPECT_TRUE(text->toPlainText().endsWith(QStringLiteral("[1] ← 550 <b>no</b>")));

    // Copy All takes every line; asking again raises the one window.
    buttonWithText(log, QStringLiteral("Copy All"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), text->toPlainText());
    showLog->trigger();
    EXPECT_EQ(window->findChildren<ConnectionLogWindow *>().size(), 1);

    // A new connection starts the log afresh.
    session.connect(site, server.password());
    // Checked right after connect(), so the log is emptied when the attempt begins and not once it
    // has logged in.
    EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("<b>no</b>")));
    EXPECT_TRUE(
        eventually([&] { return text->toPlainText().contains(QStringLiteral("→ PASS ••••")); }));
    // Lets the attempt finish before the test ends and its server goes away.
    ASSERT_TRUE(eventually([&] { return !session.isConnecting() && !session.isLoading(); }));
}

// Uploading without drag and drop: Ctrl+U, the File menu, the path bar's upload button and
// the empty area's menu, each through the file and folder dialogs.
TEST_F(MainWindowTest, UploadsWithoutDragAndDrop)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    QTemporaryDir local;
    // The last name lies in a subfolder and is the content of the folder upload below. Each file
    // contains its own name.
    for (const char *name : {"one.txt", "two.txt", "three.txt", "tree/inner.txt"})
        ASSERT_TRUE(writeFile(local.filePath(QString::fromLatin1(name)), name));
    MainWindow *window = m_app.newWindow();
    Site site;
    site.name = QStringLiteral("Uploads");
    site.host = server.host();
    site.port = server.port();
    site.username = server.user();
    site.security = ConnectionSecurity::plain;
    SessionManager &session = m_app.session();
    session.connect(site, server.password());
    ASSERT_TRUE(eventually([&] { return session.isConnected() && !session.isLoading(); }));
    EXPECT_TRUE(action(window, "uploadFiles")->isEnabled());
    // Looks at the server's folder on disk, so a file counts as uploaded only if it has arrived
    // there, whatever the list shows.
    const auto onServer = [&](const char *name) {
        return QFileInfo::exists(server.rootPath() + u'/' + QString::fromLatin1(name));
    };

    // From the keyboard alone.
    m_dialogs.filesAnswer
        = {local.filePath(QStringLiteral("one.txt")), local.filePath(QStringLiteral("two.txt"))};
    ASSERT_TRUE(activate(window));
    // The answer has to be set before the key is pressed, because the dialogs made for tests reply
    // with it in place of a user.
    QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(m_dialogs.filesTitles, QList<QString> {QStringLiteral("Upload Files")});
    ASSERT_TRUE(eventually([&] { return onServer("one.txt") && onServer("two.txt"); }));

    // The path bar's button offers both; a folder goes whole.
    RemotePane *pane = window->contentView()->remotePane();
    QToolButton *upload = pane->pathBar()->uploadButton();
    EXPECT_EQ(upload->accessibleName(), QStringLiteral("Upload"));
    ASSERT_NE(upload->menu(), nullptr);
    QStringList offered;
    for (QAction *item : upload->menu()->actions())
        offered.append(item->text());
    EXPECT_EQ(
        offered, (QStringList {QStringLiteral("Upload Files…"), QStringLiteral("Upload Folder…")}));
    m_dialogs.folderAnswer = local.filePath(QStringLiteral("tree"));
    // Index 1 is "Upload Folder…", by the order compared just above.
    upload->menu()->actions().at(1)->trigger();
    EXPECT_EQ(m_dialogs.folderTitles.last(), QStringLiteral("Upload Folder"));
    ASSERT_TRUE(eventually([&] { return onServer("tree/inner.txt"); }));

    // And so does the menu of the list's empty area.
    std::unique_ptr<QMenu> menu(pane->fileList()->createEmptyAreaMenu());
    QAction *files = nullptr;
    for (QAction *item : menu->actions()) {
        if (item->text() == QStringLiteral("Upload Files…"))
            files = item;
    }
    ASSERT_NE(files, nullptr);
    m_dialogs.filesAnswer = {local.filePath(QStringLiteral("three.txt"))};
    files->trigger();
    ASSERT_TRUE(eventually([&] { return onServer("three.txt"); }));

    // A cancelled dialog uploads nothing.
    m_dialogs.filesAnswer.clear();
    // Counted before the cancelled upload, because the earlier ones may have left rows of their
    // own.
    const qsizetype batches = pane->folderBatches()->rows().size();
    action(window, "uploadFiles")->trigger();
    // Three file dialogs were asked for: by Ctrl+U, by the empty area's menu and by this action.
    // The folder upload is recorded separately, in folderTitles.
    EXPECT_EQ(m_dialogs.filesTitles.size(), 3);
    EXPECT_EQ(pane->folderBatches()->rows().size(), batches);
}

TEST_F(MainWindowTest, ConnectToServerConnectsWithoutSavingAndSaveAsSiteKeepsIt)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    MainWindow *window = m_app.newWindow();
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    SiteEditorView *sheet = openEditor(window);
    ASSERT_NE(sheet, nullptr);
    // A quick connection is not given a name, so the field is hidden in this sheet.
    EXPECT_FALSE(sheet->findChild<QLineEdit *>(QStringLiteral("name"))->isVisible());
    // The security choice of the site editor is there too.
    auto *security = sheet->findChild<QComboBox *>(QStringLiteral("security"));
    ASSERT_NE(security, nullptr);
    EXPECT_TRUE(security->isVisible());
    QAbstractButton *connectButton = buttonWithText(sheet, QStringLiteral("Connect"));
    ASSERT_NE(connectButton, nullptr);
    // Without a host there is nothing to connect to; the button becomes available once the fields
    // are filled in.
    EXPECT_FALSE(connectButton->isEnabled());
    sheet->findChild<QLineEdit *>(QStringLiteral("host"))->setText(server.host());
    sheet->findChild<QLineEdit *>(QStringLiteral("port"))->setText(QString::number(server.port()));
    sheet->findChild<QLineEdit *>(QStringLiteral("username"))->setText(server.user());
    sheet->findChild<QLineEdit *>(QStringLiteral("password"))->setText(server.password());
    // The entry is found by the enum value stored with it, so the order and wording of the choices
    // do not matter.
    security->setCurrentIndex(security->findData(int(ConnectionSecurity::plain)));
    EXPECT_TRUE(connectButton->isEnabled());
    connectButton->click();

    SessionManager &session = m_app.session();
    ASSERT_TRUE(eventually(
        [&] { return session.isConnected() && !session.isConnecting() && !session.isLoading(); }));
    EXPECT_FALSE(session.hasError()) << session.errorText().toStdString();
    // As no name was given, the host serves as one.
    EXPECT_EQ(session.currentSite()->name, server.host());
    // Connecting must not save anything; only "Save as Site…" further down may do that.
    EXPECT_TRUE(m_app.siteStore()->sites().isEmpty());
    QAction *saveAsSite = action(window, "saveAsSite");
    ASSERT_TRUE(saveAsSite->isEnabled());

    // Saved under the same id with the password typed, so the sidebar marks it connected.
    saveAsSite->trigger();
    SiteEditorView *save = openEditor(window);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->findChild<QLineEdit *>(QStringLiteral("password"))->text(), server.password());
    save->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Kept"));
    buttonWithText(save, QStringLiteral("Add"))->click();
    ASSERT_EQ(m_app.siteStore()->sites().size(), 1);
    const Site kept = m_app.siteStore()->sites().first();
    EXPECT_EQ(kept.name, QStringLiteral("Kept"));
    // The saved site takes over the id of the connected one. A new id would make the sidebar show
    // it as some other site.
    EXPECT_EQ(kept.id, session.currentSite()->id);
    EXPECT_EQ(kept.security, ConnectionSecurity::plain);
    EXPECT_EQ(m_app.siteStore()->password(kept), server.password());
    // Now that the site is stored there is nothing left to save, and the action switches off
    // again.
    EXPECT_FALSE(saveAsSite->isEnabled());

    // The connection bar names the saved site, and every window's sidebar marks it, a window
    // opened later too.
    const auto *title
        = window->findChild<ConnectionBar *>()->findChild<QLabel *>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    // The accessibility query wants a pointer that is not const; the label is only read.
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(const_cast<QLabel *>(title))->text(QAccessible::Name),
        QStringLiteral("Kept"));
    EXPECT_EQ(title->text(), QStringLiteral("Kept"));
    action(window, "newWindow")->trigger();
    ASSERT_EQ(m_app.windows().size(), 2);
    // The second window was opened after the site had been saved, so it has to work out the mark
    // from the current state and not from a change it witnessed.
    for (MainWindow *shown : m_app.windows()) {
        const QListView *sites = shown->contentView()->sitesPane()->list();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        EXPECT_EQ(sites->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Kept, connected"));
        QAccessibleInterface *list
            = QAccessible::queryAccessibleInterface(const_cast<QListView *>(sites));
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->childCount(), 1);
        // The model's text and the list's first accessible child are both checked, since a screen
        // reader asks for the latter.
        EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Kept, connected"));
    }
}

// A quick connection has no site file and no stored password: trusting keeps the pin with
// the connection, connects with the password typed, and "Save as Site…" carries the pin.
// An address from the command line or a link: its server and folder are opened (here after
// trusting the server's certificate), its password serves that connection only, and the
// quick-connect sheet offers the server again, without the password.
TEST_F(MainWindowTest, AnAddressOnAQuickConnectionOpensItsFolderAndKeepsNoPassword)
{
    // The certificate signs itself, so nothing vouches for it and the connection has to stop at
    // the trust sheet.
    const TestCertificates::Identity identity = TestCertificates::instance().selfSigned();
    FtpServerProcess server(FtpServerProcess::Kind::vsftpd, QStringLiteral("127.0.0.1"),
        FtpServerProcess::Tls {identity.certificateFile, identity.keyFile});
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    ASSERT_TRUE(QDir(server.rootPath()).mkpath(QStringLiteral("pub/deep dir")));
    // Encoded because a character such as @ or : in the password would otherwise be read as part
    // of the address's structure.
    const QString password = QString::fromLatin1(QUrl::toPercentEncoding(server.password()));
    MainWindow *window = m_app.openAddress(QStringLiteral("ftp://%1:%2@127.0.0.1:%3/pub/deep%20dir")
                                               .arg(server.user(), password)
                                               .arg(server.port()));
    ASSERT_TRUE(activate(window));
    ContentView *content = window->contentView();
    ASSERT_TRUE(
        eventually([&] { return content->trustSheet() && content->trustSheet()->isVisible(); }));
    content->trustSheet()->trustButton()->click();

    SessionManager &session = m_app.session();
    // The session reports the folder decoded, "/pub/deep dir", though the address had %20 in it.
    // The folder is opened after the trust and the login, so its path is what the test waits for.
    ASSERT_TRUE(eventually([&] {
        return session.currentPath() == QStringLiteral("/pub/deep dir") && !session.isLoading();
    })) << session.errorText().toStdString();
    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(session.currentSite()->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(session.currentSite()->security, ConnectionSecurity::requireTLS);
    EXPECT_EQ(content->remotePane()->connectionBar()->title(), QStringLiteral("127.0.0.1"));

    // The password is neither offered to be saved nor kept with the recent servers.
    action(window, "saveAsSite")->trigger();
    SiteEditorView *save = openEditor(window);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->findChild<QLineEdit *>(QStringLiteral("password"))->text().isEmpty());
    save->reject();
    // openEditor() returns any visible editor, so the save sheet has to be gone before the
    // quick-connect sheet is looked for.
    ASSERT_TRUE(eventually([&] { return openEditor(window) == nullptr; }));
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    SiteEditorView *sheet = openEditor(window);
    ASSERT_NE(sheet, nullptr);
    auto *recent = sheet->findChild<QComboBox *>(QStringLiteral("recentAddresses"));
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->isVisible());
    ASSERT_EQ(recent->count(), 1);
    // The recent entry keeps user, host and port and drops the password and the folder.
    EXPECT_EQ(recent->itemText(0),
        QStringLiteral("ftp://%1@127.0.0.1:%2").arg(server.user()).arg(server.port()));
    recent->setCurrentIndex(0);
    // QComboBox emits activated() only when a user makes the choice, not for setCurrentIndex(), so
    // the test emits it to have the fields filled in.
    Q_EMIT recent->activated(0);
    EXPECT_EQ(
        sheet->findChild<QLineEdit *>(QStringLiteral("host"))->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("port"))->text(),
        QString::number(server.port()));
    EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("username"))->text(), server.user());
    EXPECT_TRUE(sheet->findChild<QLineEdit *>(QStringLiteral("password"))->text().isEmpty());
    QDirIterator files(m_settings.path(), QDir::Files, QDirIterator::Subdirectories);
    // Without at least one settings file the loop would check nothing and the test would pass for
    // the wrong reason.
    ASSERT_TRUE(files.hasNext());
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Each settings file is searched as raw bytes, so the password is found under whatever key
        // it might have been written.
        EXPECT_FALSE(file.readAll().contains(server.password().toUtf8()));
    }
}

TEST_F(MainWindowTest, TrustingOnAQuickConnectionPinsItThereAndConnectsWithThePasswordTyped)
{
    const TestCertificates::Identity identity = TestCertificates::instance().selfSigned();
    FtpServerProcess server(FtpServerProcess::Kind::vsftpd, QStringLiteral("127.0.0.1"),
        FtpServerProcess::Tls {identity.certificateFile, identity.keyFile});
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    MainWindow *window = m_app.newWindow();
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    SiteEditorView *sheet = openEditor(window);
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QLineEdit *>(QStringLiteral("host"))->setText(server.host());
    sheet->findChild<QLineEdit *>(QStringLiteral("port"))->setText(QString::number(server.port()));
    sheet->findChild<QLineEdit *>(QStringLiteral("username"))->setText(server.user());
    sheet->findChild<QLineEdit *>(QStringLiteral("password"))->setText(server.password());
    auto *security = sheet->findChild<QComboBox *>(QStringLiteral("security"));
    ASSERT_NE(security, nullptr);
    // TLS is required here, so the server's self-signed certificate must lead to the trust sheet.
    security->setCurrentIndex(security->findData(int(ConnectionSecurity::requireTLS)));
    buttonWithText(sheet, QStringLiteral("Connect"))->click();

    ContentView *content = window->contentView();
    ASSERT_TRUE(
        eventually([&] { return content->trustSheet() && content->trustSheet()->isVisible(); }));
    // Nothing is saved with a quick connection, and the sheet says what becomes of the trust.
    const auto *explanation
        = content->trustSheet()->findChild<QLabel *>(QStringLiteral("explanation"));
    ASSERT_NE(explanation, nullptr);
    EXPECT_FALSE(explanation->text().contains(QStringLiteral("saves its fingerprint")));
    EXPECT_TRUE(explanation->text().contains(QStringLiteral("forgotten when Orvanta quits")));
    EXPECT_TRUE(explanation->text().contains(QStringLiteral("Save as Site…")));
    content->trustSheet()->trustButton()->click();

    SessionManager &session = m_app.session();
    ASSERT_TRUE(eventually([&] {
        return session.isConnected() && !session.isConnecting() && !session.isLoading();
    })) << session.errorText().toStdString();
    EXPECT_FALSE(session.hasError()) << session.errorText().toStdString();
    // Computed from the test's own certificate and not taken from the session, so the pin is
    // compared with an independent value.
    const CertificateFingerprint served = TestCertificates::fingerprint(identity);
    EXPECT_EQ(session.currentSite()->pinnedCertificate, served);
    // Trusting must not create a site as a side effect; the pin is held by the current connection.
    EXPECT_TRUE(m_app.siteStore()->sites().isEmpty());

    QAction *saveAsSite = action(window, "saveAsSite");
    ASSERT_TRUE(saveAsSite->isEnabled());
    saveAsSite->trigger();
    SiteEditorView *save = openEditor(window);
    ASSERT_NE(save, nullptr);
    save->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Home"));
    buttonWithText(save, QStringLiteral("Add"))->click();
    ASSERT_EQ(m_app.siteStore()->sites().size(), 1);
    const Site kept = m_app.siteStore()->sites().first();
    // The pin reaches the store only with this save, so the saved site does not have to ask for
    // trust again.
    EXPECT_EQ(kept.pinnedCertificate, served);
    EXPECT_EQ(kept.security, ConnectionSecurity::requireTLS);
    // The typed password went through the trust step and the save sheet, in which only the name
    // was filled in.
    EXPECT_EQ(m_app.siteStore()->password(kept), server.password());
}

TEST_F(MainWindowTest, ShowHiddenFilesFollowsCtrlHInEveryWindowAndIsRemembered)
{
    MainWindow *first = m_app.newWindow();
    MainWindow *second = m_app.newWindow();
    EXPECT_FALSE(m_app.session().showsHiddenFiles());
    ASSERT_TRUE(activate(first));
    QTest::keyClick(first, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(m_app.session().showsHiddenFiles());
    // The key was pressed in the first window, while the second one's menu item follows because
    // the setting belongs to the shared session.
    EXPECT_TRUE(action(second, "showHiddenFiles")->isChecked());
    EXPECT_TRUE(BrowserSettings::showsHiddenFiles());

    // The next run starts with the choice made.
    OrvantaApp next {m_secrets, m_dialogs};
    EXPECT_TRUE(next.session().showsHiddenFiles());
    QTest::keyClick(first, Qt::Key_H, Qt::ControlModifier);
    // The same key switches back, and the stored setting has to follow in this direction too.
    EXPECT_FALSE(m_app.session().showsHiddenFiles());
    EXPECT_FALSE(BrowserSettings::showsHiddenFiles());
}

TEST_F(MainWindowTest, ClosingTheLastMainWindowEndsTheRunEvenWithHelpOpen)
{
    QSignalSpy last(&m_app, &OrvantaApp::lastWindowClosed);
    MainWindow *first = m_app.newWindow();
    MainWindow *second = m_app.newWindow();
    action(first, "help")->trigger();
    // Counts a visible top-level widget other than a main window as help; no other kind is opened
    // in this test.
    const auto helpOpen = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
            [](QWidget *w) { return w->isVisible() && !qobject_cast<MainWindow *>(w); });
    };
    EXPECT_TRUE(helpOpen());

    first->close();
    ASSERT_TRUE(eventually([&] { return m_app.windows().size() == 1; }));
    // One main window is left, so the run must not be reported as over yet.
    EXPECT_EQ(last.count(), 0);
    second->close();
    // Help was opened and is not closed here, so the signal has to depend on the main windows
    // alone.
    ASSERT_TRUE(eventually([&] { return last.count() == 1; }));
    EXPECT_TRUE(m_app.windows().isEmpty());
}

// A host key trusted for a server typed into Connect to Server: the engine is asked to keep
// the key, and the connection goes on with the password typed there.
TEST_F(MainWindowTest, TrustingAHostKeyOnAQuickSftpConnectionConnectsWithThePasswordTyped)
{
    // Shared by the test and the factory below, so the fake server lives as long as either of them
    // needs it.
    const auto server = std::make_shared<FakeSshServer>();
    server->offeredKey = {QStringLiteral("pi.local"), 22, QStringLiteral("ssh-ed25519"),
        QStringLiteral("SHA256:Zm9vYmFyYmF6cXV4ZnJvYm5pY2tzcGFtZWdn"), {}};
    // Installed before anything connects, so that the session gets its clients from the fake
    // server and opens no network connection.
    m_app.session().setClientFactory([server](ConnectionConfiguration configuration) {
        return FakeSshClient::create(server, std::move(configuration));
    });
    MainWindow *window = m_app.newWindow();
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    SiteEditorView *sheet = openEditor(window);
    ASSERT_NE(sheet, nullptr);
    auto *host = sheet->findChild<QLineEdit *>(QStringLiteral("host"));
    // The address carries more than the host: its scheme selects SFTP and its user part gives the
    // username, and both are checked on the configuration at the end.
    QTest::keyClicks(host, QStringLiteral("sftp://pi@pi.local"));
    // Connect is taken without leaving the field: the address is read all the same.
    sheet->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("typed"));
    buttonWithText(sheet, QStringLiteral("Connect"))->click();

    ContentView *content = window->contentView();
    ASSERT_TRUE(
        eventually([&] { return content->trustSheet() && content->trustSheet()->isVisible(); }));
    EXPECT_EQ(content->trustSheet()->windowTitle(), QStringLiteral("Host Key Not Trusted"));
    content->trustSheet()->trustButton()->click();
    SessionManager &session = m_app.session();
    ASSERT_TRUE(eventually([&] {
        return session.isConnected() && !session.isConnecting() && !session.isLoading();
    })) << session.errorText().toStdString();
    // The server records each connect. The last one is the attempt that followed the trust, and it
    // must still have the typed password.
    const ConnectionConfiguration last = server->connects().last();
    EXPECT_EQ(last.protocol, RemoteProtocol::sftp);
    EXPECT_EQ(last.username, QStringLiteral("pi"));
    EXPECT_EQ(last.password, QStringLiteral("typed"));
    // Exactly one key was handed over to be kept, and it is the one the server offered.
    EXPECT_EQ(server->rememberedKeys(), QList<QString> {server->offeredKey.fingerprint});
    // Trusting a host key does not turn the quick connection into a saved site.
    EXPECT_TRUE(m_app.siteStore()->sites().isEmpty());
}

} // namespace
