#include <chrono>
#include <semaphore>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include "session/sessionmanager.h"
#include "sites/sitelistmodel.h"
#include "sites/sitestore.h"
#include "support/ftpserverprocess.h"
#include "support/memorysecretstore.h"
#include "support/scriptedftppeer.h"
#include "transfers/transfermanager.h"
#include "ui/widgets/emptystateview.h"
#include "ui/sites/passwordsheet.h"
#include "ui/sites/siteeditorview.h"
#include "ui/sites/siterow.h"
#include "ui/sites/sitespane.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

class SitesPaneTest : public ViewTest
{
protected:
    void SetUp() override
    {
        m_pane = new SitesPane(environment(), &m_window);
        m_pane->resize(300, 500);
        m_window.resize(300, 500);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    Site makeSite(const QString &name, const QString &host, quint16 port = 21)
    {
        Site site;
        site.name = name;
        site.host = host;
        site.port = port;
        site.security = ConnectionSecurity::plain;
        return site;
    }

    EmptyStateView *emptyState() const
    {
        return m_pane->list()->viewport()->findChild<EmptyStateView *>();
    }

    /// The menu the list offers at a point of its viewport, with its item texts.
    QMenu *menuAt(const QPoint &point)
    {
        Q_EMIT m_pane->list()->customContextMenuRequested(point);
        QMenu *menu = nullptr;
        for (QMenu *candidate : m_pane->findChildren<QMenu *>()) {
            if (candidate->isVisible())
                menu = candidate;
        }
        return menu;
    }

    QStringList texts(QMenu *menu)
    {
        QStringList result;
        for (QAction *action : menu->actions())
            result << action->text();
        return result;
    }

    void trigger(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                menu->close();
                return;
            }
        }
        FAIL() << "no item " << text.toStdString();
    }

    QPoint rowCenter(int row)
    {
        QListView *list = m_pane->list();
        const QModelIndex index = list->model()->index(row, 0);
        EXPECT_TRUE(
            eventually([&] { return list->indexAt(list->visualRect(index).center()) == index; }));
        return list->visualRect(index).center();
    }

    SiteEditorView *openEditor()
    {
        for (SiteEditorView *editor : m_window.findChildren<SiteEditorView *>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    QWidget m_window;
    SitesPane *m_pane = nullptr;
};

TEST_F(SitesPaneTest, EmptyListShowsItsMessageAndAsksForANewSite)
{
    ASSERT_NE(emptyState(), nullptr);
    EXPECT_TRUE(emptyState()->isVisible());
    EXPECT_EQ(emptyState()->title(), QStringLiteral("No Saved Sites"));
    EXPECT_EQ(emptyState()->description(), QStringLiteral("Add a site to get started."));
    EXPECT_EQ(m_pane->list()->selectionMode(), QAbstractItemView::SingleSelection);

    // The list's menu and the add button ask for a new site; the window opens the sheet.
    QSignalSpy requests(m_pane, &SitesPane::newSiteRequested);
    QMenu *menu = menuAt(QPoint(50, 50));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu), QStringList {QStringLiteral("New Site…")});
    trigger(menu, QStringLiteral("New Site…"));
    EXPECT_EQ(requests.count(), 1);
    auto *add = m_pane->findChild<QToolButton *>(QStringLiteral("addSite"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->toolTip(), QStringLiteral("Add a site"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(add)->text(QAccessible::Name),
        QStringLiteral("Add a site"));
    add->click();
    EXPECT_EQ(requests.count(), 2);
    EXPECT_EQ(openEditor(), nullptr);

    m_store.add(makeSite(QStringLiteral("First"), QStringLiteral("h1")), {});
    EXPECT_FALSE(emptyState()->isVisible());
}

TEST_F(SitesPaneTest, RowsShowNameOrUntitledAndHostAsPlainText)
{
    m_store.add(makeSite(QStringLiteral("<b>x</b><img src=file:///etc/passwd>"),
                    QStringLiteral("<i>host</i>")),
        {});
    m_store.add(makeSite(QString(), QString()), {});
    m_store.add(makeSite(QStringLiteral("  "), QStringLiteral("h")), {});
    QAbstractItemModel *model = m_pane->list()->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(SiteRow::nameLine(model->index(0, 0)),
        QStringLiteral("<b>x</b><img src=file:///etc/passwd>"));
    EXPECT_EQ(SiteRow::hostLine(model->index(0, 0)), QStringLiteral("<i>host</i>"));
    EXPECT_EQ(SiteRow::nameLine(model->index(1, 0)), QStringLiteral("Untitled"));
    EXPECT_EQ(SiteRow::hostLine(model->index(1, 0)), QString());
    EXPECT_EQ(SiteRow::nameLine(model->index(2, 0)), QStringLiteral("  "));
    EXPECT_EQ(model->index(1, 0).data(SiteListModel::ColorAssetNameRole).toString(),
        QStringLiteral("ball-gray"));
}

TEST_F(SitesPaneTest, RowMenuEditsDeletesAndConnects)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    Site site = makeSite(QStringLiteral("Real"), server.host(), server.port());
    site.username = server.user();
    m_store.add(site, server.password());
    m_store.add(makeSite(QStringLiteral("Other"), QStringLiteral("h")), QStringLiteral("other"));

    QMenu *menu = menuAt(rowCenter(0));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu),
        (QStringList {
            QStringLiteral("Connect"), QStringLiteral("Edit…"), QStringLiteral("Delete")}));
    menu->close();

    // Edit with the password field untouched leaves the secret store alone.
    trigger(menuAt(rowCenter(0)), QStringLiteral("Edit…"));
    SiteEditorView *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    auto *password = editor->findChild<QLineEdit *>(QStringLiteral("password"));
    EXPECT_EQ(password->text(), server.password());
    editor->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Renamed"));
    m_secrets.clearCalls();
    buttonWithText(editor, QStringLiteral("Save"))->click();
    EXPECT_EQ(m_store.sites().at(0).name, QStringLiteral("Renamed"));
    EXPECT_EQ(m_store.sites().at(0).id, site.id);
    for (const MemorySecretStore::Call &call : m_secrets.calls())
        EXPECT_EQ(call.operation, MemorySecretStore::Operation::read);

    // A changed password is stored.
    trigger(menuAt(rowCenter(1)), QStringLiteral("Edit…"));
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("new"));
    buttonWithText(editor, QStringLiteral("Save"))->click();
    EXPECT_EQ(m_store.password(m_store.sites().at(1)), QStringLiteral("new"));

    // A double-click connects with the stored password.
    const QPoint point = rowCenter(0);
    QWidget *viewport = m_pane->list()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    EXPECT_FALSE(m_session.isLoading());
    QTest::mousePress(viewport, Qt::LeftButton, {}, point);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
    ASSERT_TRUE(eventually([&] {
        return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
    }));
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    EXPECT_EQ(m_session.currentSite()->name, QStringLiteral("Renamed"));

    // Delete asks first, since the password goes too; the default answer keeps the site.
    trigger(menuAt(rowCenter(0)), QStringLiteral("Delete"));
    EXPECT_EQ(m_dialogs.questions,
        QList<QString> {
            QStringLiteral("Delete \"Renamed\"? Its password is removed from the keyring too.")});
    ASSERT_EQ(m_store.sites().size(), 2);
    EXPECT_TRUE(m_secrets.passwords().contains(site.id));
    // Agreed to, it removes the password and leaves the connection up.
    m_dialogs.confirmAnswer = true;
    trigger(menuAt(rowCenter(0)), QStringLiteral("Delete"));
    ASSERT_EQ(m_store.sites().size(), 1);
    EXPECT_FALSE(m_secrets.passwords().contains(site.id));
    EXPECT_TRUE(m_session.isConnected());

    // Connect from the menu of the remaining site starts an attempt to reach it.
    trigger(menuAt(rowCenter(0)), QStringLiteral("Connect"));
    ASSERT_TRUE(m_session.connectingSite().has_value());
    EXPECT_EQ(m_session.connectingSite()->name, QStringLiteral("Other"));
}

TEST_F(SitesPaneTest, KeysOnTheSelectedRowConnectEditAndDeleteAndTheConnectedRowIsMarked)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    m_store.add(makeSite(QStringLiteral("First"), QStringLiteral("nowhere.invalid")), {});
    Site real = makeSite(QStringLiteral("Real"), server.host(), server.port());
    real.username = server.user();
    m_store.add(real, server.password());
    m_store.add(makeSite(QStringLiteral("Last"), QStringLiteral("h")), {});
    QListView *list = m_pane->list();
    const auto marked = [&] {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (SiteRow::isConnectedRow(list->model()->index(row, 0)))
                names.append(SiteRow::nameLine(list->model()->index(row, 0)));
        }
        return names;
    };

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCenter(0));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_TRUE(marked().isEmpty());
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] {
        return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
    }));
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    EXPECT_EQ(m_session.currentSite()->name, QStringLiteral("Real"));
    EXPECT_EQ(marked(), QStringList {QStringLiteral("Real")});
    // The mark is read out too.
    QAccessibleInterface *sites = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(sites, nullptr);
    ASSERT_NE(sites->tableInterface(), nullptr);
    EXPECT_EQ(sites->tableInterface()->cellAt(1, 0)->text(QAccessible::Name),
        QStringLiteral("Real, connected"));
    EXPECT_EQ(
        sites->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("First"));

    QTest::keyClick(list, Qt::Key_F2);
    SiteEditorView *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(
        editor->findChild<QLineEdit *>(QStringLiteral("name"))->text(), QStringLiteral("Real"));
    editor->reject();

    QTest::keyClick(list, Qt::Key_Down);
    m_dialogs.confirmAnswer = true;
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(m_dialogs.questions.size(), 1);
    ASSERT_EQ(m_store.sites().size(), 2);
    EXPECT_EQ(m_store.sites().at(1).name, QStringLiteral("Real"));

    m_session.disconnect();
    ASSERT_TRUE(eventually([&] { return !m_session.isConnected(); }));
    EXPECT_TRUE(marked().isEmpty());
}

// Answers CWD, PASV and LIST with an empty listing; the first connection then says 421
// and hangs up once the test lets it, as a server closing an idle connection does.
void serveThenHangUpFirst(ScriptedFtpConnection &conn, std::binary_semaphore &hangUp)
{
    using namespace std::chrono_literals;
    conn.login();
    while (const std::optional<QByteArray> command = conn.readCommand()) {
        if (command->startsWith("CWD ")) {
            conn.reply("250 OK");
        } else if (*command == "PASV") {
            conn.reply(conn.openPassive());
        } else if (command->startsWith("LIST")) {
            conn.reply("150 Here");
            if (conn.acceptData())
                conn.closeData();
            conn.reply("226 Done");
            if (conn.index() == 0) {
                hangUp.try_acquire_for(20s);
                conn.reply("421 Timeout.");
                return;
            }
        } else if (*command == "QUIT") {
            conn.reply("221 Bye");
            return;
        } else {
            conn.reply("502 Not here");
        }
    }
}

TEST_F(SitesPaneTest, AConnectionTheServerClosedIsNotMarkedConnected)
{
    using namespace std::chrono_literals;
    std::binary_semaphore hangUp(0);
    ScriptedFtpPeer peer(
        [&hangUp](ScriptedFtpConnection &conn) { serveThenHangUpFirst(conn, hangUp); });
    Site site = makeSite(QStringLiteral("Idle"), peer.host(), peer.port());
    site.username = QStringLiteral("user");
    m_store.add(site, QStringLiteral("secret"));
    m_session.setConnectionCheckInterval(10ms);
    QAccessibleInterface *sites = QAccessible::queryAccessibleInterface(m_pane->list());
    ASSERT_NE(sites, nullptr);
    ASSERT_NE(sites->tableInterface(), nullptr);
    const QModelIndex row = m_pane->list()->model()->index(0, 0);
    const auto spoken
        = [&] { return sites->tableInterface()->cellAt(0, 0)->text(QAccessible::Name); };

    QTest::mouseClick(m_pane->list()->viewport(), Qt::LeftButton, {}, rowCenter(0));
    QTest::keyClick(m_pane->list(), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] {
        return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
    }));
    EXPECT_TRUE(SiteRow::isConnectedRow(row));
    EXPECT_EQ(spoken(), QStringLiteral("Idle, connected"));

    hangUp.release();
    ASSERT_TRUE(eventually([&] { return m_session.isConnectionLost(); }));
    EXPECT_TRUE(m_session.isConnected());
    EXPECT_FALSE(SiteRow::isConnectedRow(row));
    EXPECT_EQ(spoken(), QStringLiteral("Idle"));

    // The next action connects again, and the mark returns with the connection.
    m_session.refresh();
    ASSERT_TRUE(
        eventually([&] { return !m_session.isConnectionLost() && !m_session.isLoading(); }));
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    EXPECT_TRUE(SiteRow::isConnectedRow(row));
    EXPECT_EQ(spoken(), QStringLiteral("Idle, connected"));

    m_session.disconnect();
    ASSERT_TRUE(eventually([&] { return !m_session.isConnected(); }));
}

// A password that cannot be read opens as an empty field; saving the sheet without
// touching it must not take that emptiness for a wish to remove the stored password.
TEST_F(SitesPaneTest, EditingWhileThePasswordCannotBeReadKeepsIt)
{
    const Site site = makeSite(QStringLiteral("Locked"), QStringLiteral("h"));
    m_store.add(site, QStringLiteral("stored secret"));
    m_secrets.setReadsFail(true);
    m_secrets.clearCalls();

    trigger(menuAt(rowCenter(0)), QStringLiteral("Edit…"));
    SiteEditorView *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("password"))->text(), QString());
    editor->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Renamed"));
    buttonWithText(editor, QStringLiteral("Save"))->click();

    EXPECT_EQ(m_store.sites().at(0).name, QStringLiteral("Renamed"));
    EXPECT_EQ(m_secrets.calls(),
        (QList<MemorySecretStore::Call> {{MemorySecretStore::Operation::read, site.id, {}}}));
    EXPECT_EQ(m_secrets.passwords().value(site.id), QStringLiteral("stored secret"));

    // A password typed in that state still replaces the stored one.
    trigger(menuAt(rowCenter(0)), QStringLiteral("Edit…"));
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("new"));
    buttonWithText(editor, QStringLiteral("Save"))->click();
    EXPECT_EQ(m_secrets.passwords().value(site.id), QStringLiteral("new"));
}

// Without a secret service nothing is dropped unsaid: the editor says passwords cannot be
// kept, and connecting to a site without one asks for it and holds it for the run; with a
// service, the same sheet offers to remember it.
TEST_F(SitesPaneTest, APasswordNotStoredIsAskedForAndRememberedOnlyWhereItCanBe)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    m_secrets.setAvailable(false);
    Site site = makeSite(QStringLiteral("Server"), server.host(), server.port());
    site.username = server.user();
    m_store.add(site, QString()); // as a site file written by an earlier run holds it

    trigger(menuAt(rowCenter(0)), QStringLiteral("Edit…"));
    SiteEditorView *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    auto *note = editor->findChild<QLabel *>(QStringLiteral("passwordNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(
        editor->findChild<QLineEdit *>(QStringLiteral("password")));
    EXPECT_TRUE(
        field->text(QAccessible::Description)
            .startsWith(QStringLiteral("No secret service answers: passwords cannot be kept.")));
    editor->reject();

    const auto openSheet = [&] {
        for (PasswordSheet *sheet : m_window.findChildren<PasswordSheet *>())
            if (sheet->isVisible())
                return sheet;
        return static_cast<PasswordSheet *>(nullptr);
    };
    trigger(menuAt(rowCenter(0)), QStringLiteral("Connect"));
    PasswordSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(m_session.isConnecting()) << "nothing is sent before the password is given";
    EXPECT_EQ(sheet->rememberBox(), nullptr);
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("sessionOnlyNote"))->isVisible());
    sheet->passwordField()->setText(server.password());
    buttonWithText(sheet, QStringLiteral("Connect"))->click();
    ASSERT_TRUE(eventually([&] {
        return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
    }));
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    EXPECT_TRUE(m_secrets.passwords().isEmpty());

    // Held for the run: the next connect asks no more.
    m_session.disconnect();
    ASSERT_TRUE(eventually([&] { return !m_session.isConnected(); }));
    trigger(menuAt(rowCenter(0)), QStringLiteral("Connect"));
    EXPECT_EQ(openSheet(), nullptr);
    ASSERT_TRUE(eventually([&] {
        return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
    }));
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();

    // With a secret service the sheet offers to remember, and remembering stores it.
    m_secrets.setAvailable(true);
    Site other = site;
    other.id = QUuid::createUuid();
    other.name = QStringLiteral("Other");
    m_store.add(other, QString());
    trigger(menuAt(rowCenter(1)), QStringLiteral("Connect"));
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->rememberBox(), nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("sessionOnlyNote")), nullptr);
    sheet->passwordField()->setText(server.password());
    sheet->rememberBox()->setChecked(true);
    buttonWithText(sheet, QStringLiteral("Connect"))->click();
    EXPECT_EQ(m_secrets.passwords().value(other.id), server.password());
    ASSERT_TRUE(eventually([&] {
        return m_session.currentSite() == other && !m_session.isConnecting()
            && !m_session.isLoading();
    }));
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
}

} // namespace
