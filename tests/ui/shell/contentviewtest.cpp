/*
 * Drives ContentView against an FTP server scripted in this process, to check the splitter's
 * limits and how an error of the session becomes a window-modal alert and goes away again. The
 * fixture points a site at the scripted peer, connectAndWait() runs the login and the first
 * listing, and the tests then navigate or reconnect to provoke 550 and 530 replies. The views made
 * from environment() follow one session, so an error shows in two windows at once and clearing it
 * in one clears both.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QSplitter>

#include "session/sessionmanager.h"
#include "sites/sitestore.h"
#include "support/memorysecretstore.h"
#include "support/scriptedftppeer.h"
#include "transfers/transfermanager.h"
#include "ui/shell/contentview.h"
#include "ui/browser/filelist.h"
#include "ui/browser/filerow.h"
#include "ui/browser/remotepane.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// Taken for rich text, this would show a bold letter and ask for a local image. It is sent as the
// text of a refused login and, cut short, as a file name in the listing.
const QByteArray htmlReply = QByteArrayLiteral("<b>x</b><img src=file:///etc/passwd>");

/// A server that logs in, lists an empty root and refuses every other directory with a
/// reply naming it. A connection whose index is in refusedLogins refuses the password.
void serve(ScriptedFtpConnection &c, const QList<int> &refusedLogins)
{
    c.reply("220 scripted");
    // Besides the two returns below, for a refused password and for QUIT, the loop ends when
    // readCommand() has no further command to give.
    while (const std::optional<QByteArray> command = c.readCommand()) {
        if (command->startsWith("USER")) {
            c.reply("331 password");
        } else if (command->startsWith("PASS")) {
            if (refusedLogins.contains(c.index())) {
                c.reply("530 " + htmlReply);
                return;
            }
            c.reply("230 in");
        } else if (command->startsWith("TYPE")) {
            c.reply("200 binary");
        } else if (*command == "CWD /") {
            c.reply("250 here");
        } else if (command->startsWith("CWD ")) {
            // Cutting off the four characters of "CWD " leaves the path, so "CWD /first" is
            // answered with "550 no /first" and a test can tell from the message which folder
            // failed.
            c.reply("550 no " + command->mid(4));
        } else if (*command == "PASV") {
            c.reply(c.openPassive());
        } else if (*command == "EPSV") {
            c.reply(c.openExtendedPassive());
        } else if (command->startsWith("LIST")) {
            // The data connection was offered by the PASV or EPSV before this. It is accepted
            // after the 150 and closed before the 226, so the listing is complete when the final
            // reply goes out.
            c.reply("150 listing");
            c.acceptData();
            // The first 8 bytes of htmlReply are "<b>x</b>", which makes a file name that is also
            // valid markup.
            c.sendData("-rw-r--r--   1 u g 6 Mar 07  2024 " + htmlReply.left(8) + "\r\n");
            c.closeData();
            c.reply("226 done");
        } else if (*command == "QUIT") {
            c.reply("221 bye");
            return;
        } else {
            // A command not handled above, such as FEAT, gets 502, so the client has to manage
            // without it.
            c.reply("502 not here");
        }
    }
}

// m_peer is declared before m_site and so is already set up when the constructor body asks it for
// host and port. The handler holds its own copy of refusedLogins, because the constructor's
// argument does not live as long as the peer.
class ContentViewTest : public ViewTest
{
protected:
    explicit ContentViewTest(const QList<int> &refusedLogins = {})
        : m_peer([refusedLogins](ScriptedFtpConnection &c) { serve(c, refusedLogins); })
    {
        m_site.name = QStringLiteral("Scripted");
        m_site.host = m_peer.host();
        m_site.port = m_peer.port();
        m_site.username = QStringLiteral("me");
        m_site.security = ConnectionSecurity::plain;
    }

    // Returns when the attempt is over and no listing is loading, whether or not the login worked;
    // the tests check isConnected() or hasError() themselves. The assert ends this helper only,
    // not the test that called it.
    void connectAndWait()
    {
        m_session.connect(m_site, QStringLiteral("pw"));
        ASSERT_TRUE(
            eventually([&] { return !m_session.isConnecting() && !m_session.isLoading(); }));
    }

    // A hidden box counts as no alert, since one that was closed can still be found among the
    // window's children until it is deleted.
    QMessageBox *alertOf(QWidget &window)
    {
        QMessageBox *alert = window.findChild<QMessageBox *>(QStringLiteral("errorAlert"));
        return alert && alert->isVisible() ? alert : nullptr;
    }

    ScriptedFtpPeer m_peer;
    Site m_site;
};

// Refuses the connections with index 0 and 1, because one of its tests connects twice and needs
// both logins to fail.
class ContentViewRefusedLoginTest : public ContentViewTest
{
protected:
    ContentViewRefusedLoginTest()
        : ContentViewTest({0, 1})
    { }
};

TEST_F(ContentViewTest, SplitAndWindowSizes)
{
    ContentView view(environment());
    view.resize(1000, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The minimum width of 720 is more than the 220 and 320 that the two sides need together, 540,
    // so both minimums fit in the smallest window.
    EXPECT_EQ(view.minimumSize(), QSize(720, 480));
    QSplitter *split = view.splitter();
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->widget(0)->minimumWidth(), 220);
    EXPECT_EQ(split->widget(1)->minimumWidth(), 320);
    EXPECT_EQ(split->sizes().at(0), 280);
    // The divider cannot squeeze either side below its minimum.
    split->setSizes({10, 990});
    EXPECT_GE(split->sizes().at(0), 220);
    split->setSizes({990, 10});
    EXPECT_GE(split->sizes().at(1), 320);
}

TEST_F(ContentViewTest, AlertFollowsTheErrorAndOkClearsIt)
{
    QWidget window;
    // The window owns the view and deletes it. The alert is searched for from this window down, as
    // alertOf() does in the tests with two windows.
    auto *view = new ContentView(environment(), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    connectAndWait();
    ASSERT_TRUE(m_session.isConnected());
    EXPECT_EQ(alertOf(window), nullptr);
    FileList *list = view->remotePane()->fileList();
    ASSERT_EQ(list->model()->rowCount(), 1);
    // The delegate must give the name back character by character; read as markup it would come
    // out as a single x.
    EXPECT_EQ(
        list->rowDelegate()->nameText(list->model()->index(0, 0)), QStringLiteral("<b>x</b>"));

    m_session.navigate(QStringLiteral("/first"));
    ASSERT_TRUE(eventually([&] { return alertOf(window) != nullptr; }));
    QMessageBox *alert = alertOf(window);
    EXPECT_EQ(view->errorAlert(), alert);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    // Titled by what failed, saying where.
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Could Not Open Folder"));
    EXPECT_EQ(alert->text(), m_session.errorText());
    // The prefix ends at the first digit of the server's 550, so the check covers the folder and
    // the start of the reply without fixing the rest of its wording.
    EXPECT_TRUE(alert->text().startsWith(u"Could not open the folder /first: 5"))
        << alert->text().toStdString();

    // A second failure without OK in between: still one alert, with the latest message.
    m_session.navigate(QStringLiteral("/second"));
    // Waits for the session's text and not for the alert: the alert of the first failure is still
    // visible and would end such a wait at once.
    ASSERT_TRUE(eventually([&] { return m_session.errorText().contains(u"/second"); }));
    EXPECT_EQ(alertOf(window), alert);
    EXPECT_EQ(alert->text(), m_session.errorText());
    EXPECT_EQ(window.findChildren<QMessageBox *>().size(), 1);

    QAbstractButton *ok = buttonWithText(alert, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    // OK clears the error in the session before click() returns, while the closing of the box is
    // waited for.
    EXPECT_FALSE(m_session.hasError());
    ASSERT_TRUE(eventually([&] { return alertOf(window) == nullptr; }));

    // The same failure again shows the alert again.
    m_session.navigate(QStringLiteral("/first"));
    // The message is the same as the first time, so a view that looked for a changed text only,
    // and missed that the error was cleared in between, would show nothing here.
    ASSERT_TRUE(eventually([&] { return alertOf(window) != nullptr; }));
    EXPECT_EQ(alertOf(window)->text(), m_session.errorText());
}

TEST_F(ContentViewRefusedLoginTest, ErrorFromBeforeTheWindowIsShownAndRepliesStayPlainText)
{
    // The login fails while no view exists, so the view cannot learn of it from a change; it has
    // to find the error already in the session.
    connectAndWait();
    ASSERT_TRUE(m_session.hasError());
    ASSERT_TRUE(m_session.errorText().contains(QString::fromLatin1(htmlReply)));

    QWidget window;
    new ContentView(environment(), &window);
    // The error is there but its window is not shown yet, and the alert must not appear on its own
    // before it.
    EXPECT_EQ(alertOf(window), nullptr);
    window.show();
    ASSERT_TRUE(eventually([&] { return alertOf(window) != nullptr; }));
    QMessageBox *alert = alertOf(window);
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert->text(), m_session.errorText());
}

TEST_F(ContentViewRefusedLoginTest, NewConnectClosesTheAlertAndOkInOneWindowClosesAll)
{
    QWidget first;
    QWidget second;
    new ContentView(environment(), &first);
    new ContentView(environment(), &second);
    first.show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));

    connectAndWait();
    ASSERT_TRUE(eventually([&] { return alertOf(first) && alertOf(second); }));

    // The next connect clears the error before it returns, which closes both alerts; its
    // own refused login then opens new ones.
    const QPointer<QMessageBox> shownInFirst = alertOf(first);
    const QPointer<QMessageBox> shownInSecond = alertOf(second);
    m_session.connect(m_site, QStringLiteral("pw"));
    EXPECT_FALSE(shownInFirst && shownInFirst->isVisible());
    EXPECT_FALSE(shownInSecond && shownInSecond->isVisible());
    ASSERT_TRUE(eventually([&] {
        // The new alerts must differ from the old ones, or a leftover of the first failure would
        // pass for the answer to the second.
        return alertOf(first) && alertOf(second) && alertOf(first) != shownInFirst
            && alertOf(second) != shownInSecond;
    }));

    // The click is in the second window only, but what it clears is the session's error, which
    // both windows show.
    buttonWithText(alertOf(second), QStringLiteral("OK"))->click();
    EXPECT_FALSE(m_session.hasError());
    ASSERT_TRUE(eventually([&] { return !alertOf(first) && !alertOf(second); }));
}

} // namespace
