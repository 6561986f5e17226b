/*
 * Tests the filter field and the row menu of the remote file list in a full application window,
 * connected to an FTP server process that serves a temporary folder. A test first writes files
 * below the server's root, then connects, since the listing is read at that point, and afterwards
 * compares what the list's model, the status line and the clipboard hold. The fixture starts the
 * server, opens the window and keeps pointers to the window and its remote pane for the helpers.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QCoroTask>

#include "session/sessionmanager.h"
#include "support/ftpserverprocess.h"
#include "support/memorysecretstore.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"
#include "ui/browser/filelist.h"
#include "ui/browser/filterfield.h"
#include "ui/browser/remotepane.h"
#include "ui/shell/contentview.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/orvantaapp.h"
#include "ui/uitesthelpers.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

// Key clicks and focus checks need an active window, so this asks for activation and waits. The
// result is false if the window does not become active in time.
bool activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

/// The tools of the file list's rows, through a real window connected to a real server.
class EntryToolsWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // US English groups digits with a comma, which the tests expect in texts such as "1,003
        // items". TearDown() sets the C locale again so that later tests do not inherit this one.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Failing here keeps the test body from running, so the tests can rely on m_window and
        // m_pane being set.
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        m_window = m_app.newWindow();
        m_pane = m_window->contentView()->remotePane();
    }

    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Waits for the login and for the first listing, so that the list can be read as soon as this
    // returns.
    void connectTo(const Site &site)
    {
        SessionManager &session = m_app.session();
        session.connect(site, m_server.password());
        ASSERT_TRUE(eventually([&] { return session.isConnected() && !session.isLoading(); }));
        ASSERT_FALSE(session.hasError()) << session.errorText().toStdString();
    }

    Site plainSite() const
    {
        Site site;
        site.name = u"Web"_s;
        site.host = m_server.host();
        site.port = m_server.port();
        site.username = m_server.user();
        site.security = ConnectionSecurity::plain;
        return site;
    }

    // Reads the names from the model behind the list view, in its order, so sorting and an active
    // filter are both reflected.
    QStringList shownNames() const
    {
        QStringList names;
        const QAbstractItemModel *model = m_pane->fileList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->index(row, 0).data().toString());
        return names;
    }

    // Takes the status text from the accessibility interface, so the tests check what a screen
    // reader is given.
    QString statusRead() const
    {
        return QAccessible::queryAccessibleInterface(m_pane->statusLine())->text(QAccessible::Name);
    }

    // Finds the row by its shown name and the menu item by its exact text, and triggers the action
    // without opening the menu on screen. A name that the filter hides is not found, and both a
    // missing row and a missing item fail the test.
    void triggerRowMenuItem(const QString &name, const QString &item)
    {
        FileList *list = m_pane->fileList();
        const int row = int(shownNames().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        // The list hands the menu over to its caller, who has to delete it.
        std::unique_ptr<QMenu> menu(list->createRowMenu(list->model()->index(row, 0)));
        for (QAction *action : menu->actions()) {
            if (action->text() == item) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no menu item " << item.toStdString();
    }

    // Members are destroyed in reverse order: the application goes first, while the secret store,
    // the dialogs and the settings it was made with still exist, and the server goes last.
    FtpServerProcess m_server {FtpServerProcess::Kind::pyftpdlib};
    TemporaryDataHome m_dataHome;
    TemporarySettings m_settings;
    MemorySecretStore m_secrets;
    FakeDialogProvider m_dialogs;
    OrvantaApp m_app {m_secrets, m_dialogs};
    MainWindow *m_window = nullptr;
    RemotePane *m_pane = nullptr;
};

TEST_F(EntryToolsWindowTest, CtrlFFiltersTheListAndEscapeOrAnotherFolderEndsIt)
{
    const QString root = m_server.rootPath();
    // Four digits with leading zeros, page0000 to page1000, keep alphabetical and numeric order
    // the same. These 1,001 files, Index.PHP and the folder HTML make the 1,003 items; the file
    // inside HTML is not counted.
    for (int i = 0; i < 1001; ++i)
        ASSERT_TRUE(writeFile(root + u"/page%1.html"_s.arg(i, 4, 10, QChar(u'0')), "p"));
    ASSERT_TRUE(writeFile(root + u"/Index.PHP"_s, "p"));
    ASSERT_TRUE(writeFile(root + u"/HTML/inside.txt"_s, "p"));
    connectTo(plainSite());
    EXPECT_TRUE(statusRead().startsWith(u"1,003 items (1 folder)"_s)) << statusRead().toStdString();

    ASSERT_TRUE(activate(m_window));
    QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
    FilterField *field = m_pane->filterField();
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, u"index"_s);
    // Typed in lower case, the filter still finds "Index.PHP", so case is ignored.
    EXPECT_EQ(shownNames(), QStringList {u"Index.PHP"_s});
    EXPECT_EQ(statusRead(), u"1 of 1,003 items"_s);

    // Folders stay first and the order stays the list's.
    field->clear();
    QTest::keyClicks(field, u"HTML"_s);
    const QStringList shown = shownNames();
    // The 1,001 pages match by their ending and the folder by its name, which gives 1,002;
    // Index.PHP is the one left out.
    ASSERT_EQ(shown.size(), 1002);
    EXPECT_EQ(shown.first(), u"HTML"_s);
    EXPECT_EQ(shown.at(1), u"page0000.html"_s);
    EXPECT_EQ(shown.last(), u"page1000.html"_s);
    EXPECT_EQ(statusRead(), u"1,002 of 1,003 items"_s);

    // Escape clears the filter, a second Escape goes back to the list.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(shownNames().size(), 1003);
    // The word "of" belongs to the filtered count only, so its absence shows that the status line
    // went back to the plain form.
    EXPECT_FALSE(statusRead().contains(u" of "_s)) << statusRead().toStdString();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(m_pane->fileList()->hasFocus());

    // A folder opened with a filter typed starts unfiltered.
    QTest::keyClicks(field, u"html"_s);
    SessionManager &session = m_app.session();
    session.open(RemoteEntry {u"HTML"_s, RemoteEntry::Kind::directory});
    // The path is part of the condition because the loading flag alone could be read before
    // loading has begun, and the checks would then see the old folder.
    ASSERT_TRUE(
        eventually([&] { return session.currentPath() == u"/HTML"_s && !session.isLoading(); }));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(shownNames(), QStringList {u"inside.txt"_s});
    EXPECT_EQ(statusRead().left(6), u"1 item"_s);
}

TEST_F(EntryToolsWindowTest, TheRowMenuCopiesThePathAndTheAddressWithoutThePassword)
{
    // A space, a percent sign and a hash must stay as they are in a copied path but be encoded in
    // a copied address. The file adds a letter outside ASCII and a question mark.
    const QString folder = u"/my site/50% off#1"_s;
    ASSERT_TRUE(QDir(m_server.rootPath()).mkpath(folder.mid(1)));
    ASSERT_TRUE(writeFile(m_server.rootPath() + folder + u"/é?.html"_s, "p"));
    connectTo(plainSite());
    SessionManager &session = m_app.session();
    // Waits for the coroutine itself to finish, so the names can be compared on the next line
    // without polling.
    QCoro::waitFor(session.navigate(folder));
    ASSERT_EQ(shownNames(), QStringList {u"é?.html"_s});

    triggerRowMenuItem(u"é?.html"_s, u"Copy Path"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"/my site/50% off#1/é?.html"_s);

    triggerRowMenuItem(u"é?.html"_s, u"Copy Address"_s);
    const QString address = QGuiApplication::clipboard()->text();
    // Each path part is percent-encoded as UTF-8 while the slashes stay: "50% off#1" becomes
    // "50%25%20off%231", and in "é?.html" the é becomes the two bytes %C3%A9 and the question mark
    // %3F, which would otherwise begin a query.
    EXPECT_EQ(address,
        u"ftp://"_s + m_server.user() + u'@' + m_server.host() + u':'
            + QString::number(m_server.port()) + u"/my%20site/50%25%20off%231/%C3%A9%3F.html"_s);
    EXPECT_FALSE(address.contains(m_server.password()));

    // A folder's too.
    QCoro::waitFor(session.navigate(u"/my site"_s));
    triggerRowMenuItem(u"50% off#1"_s, u"Copy Path"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"/my site/50% off#1"_s);
}

} // namespace
