/*
 * Follows one remote file through its whole editing life against a local FTP server: opened from
 * the file list, saved, uploaded, in conflict, kept on quitting, and finally dropped. The fixture
 * connects a real session, and the fake dialog provider records the files to open and the
 * questions asked in place of real dialogs. The test is one long sequence in which each stage
 * starts from the copy, the server file and the list row that the stage before left behind.
 * Transfers are asynchronous, so their results are waited for.
 */
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "editing/editingmanager.h"
#include "editing/privatecopy.h"
#include "editing/standineditor.h"
#include "session/sessionmanager.h"
#include "support/ftpserverprocess.h"
#include "support/memorysecretstore.h"
#include "support/testfiles.h"
#include "ui/browser/filelist.h"
#include "ui/browser/remotepane.h"
#include "ui/editing/editingwindow.h"
#include "ui/shell/contentview.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/orvantaapp.h"
#include "ui/uitesthelpers.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

// Members are destroyed in reverse order, so the application goes first, while the server, secret
// store and dialog provider it works with still exist.
class EditingWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        // Points the cache at a temporary directory before any file is opened, so what is cached
        // there disappears with the fixture.
        qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
        ASSERT_TRUE(writeFile(serverFile(), "<h1>v1</h1>\n"));
        ASSERT_TRUE(QDir(m_server.rootPath()).mkdir(QStringLiteral("images")));
        // Keeps the wait between a save and its upload short, since the test saves twice.
        m_app.editing().setSaveDelay(100ms);
        m_window = m_app.newWindow();
        Site site;
        site.name = QStringLiteral("Web");
        site.host = m_server.host();
        site.port = m_server.port();
        site.username = m_server.user();
        site.security = ConnectionSecurity::plain;
        m_app.session().connect(site, m_server.password());
        // Being connected is not enough, as the listing arrives later. The two entries are
        // page.html and the images folder made above.
        ASSERT_TRUE(eventually([&] {
            return m_app.session().isConnected() && !m_app.session().isLoading()
                && m_app.session().entries().size() == 2;
        }));
    }

    QString serverFile() const
    {
        return QDir(m_server.rootPath()).filePath(QStringLiteral("page.html"));
    }
    FileList *list() const { return m_window->contentView()->remotePane()->fileList(); }

    // Compares the text shown in the first column and returns an invalid index when no row
    // matches.
    QModelIndex rowNamed(const QString &name) const
    {
        QAbstractItemModel *model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name)
                return model->index(row, 0);
        }
        return {};
    }

    // Looks items up by object name, so the lookup does not depend on the visible label, which is
    // checked separately. Submenus are not searched.
    QAction *menuItem(QMenu &menu, const QString &objectName) const
    {
        for (QAction *action : menu.actions()) {
            if (action->objectName() == objectName)
                return action;
        }
        return nullptr;
    }

    QTemporaryDir m_cache;
    TemporaryDataHome m_dataHome;
    TemporarySettings m_settings;
    FtpServerProcess m_server {FtpServerProcess::Kind::pyftpdlib};
    MemorySecretStore m_secrets;
    FakeDialogProvider m_dialogs;
    // Declared after the store and the dialogs because it is constructed with them.
    OrvantaApp m_app {m_secrets, m_dialogs};
    MainWindow *m_window = nullptr;
};

TEST_F(EditingWindowTest, OpenWithEditsThroughTheWindowAndTheEditingListFollows)
{
    // Folders have nothing to open.
    std::unique_ptr<QMenu> folderMenu(list()->createRowMenu(rowNamed(QStringLiteral("images"))));
    EXPECT_EQ(menuItem(*folderMenu, QStringLiteral("open")), nullptr);
    // The caller owns the menu that createRowMenu returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(list()->createRowMenu(rowNamed(QStringLiteral("page.html"))));
    QAction *open = menuItem(*menu, QStringLiteral("open"));
    QAction *openWith = menuItem(*menu, QStringLiteral("openWith"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(openWith, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Open"));
    EXPECT_EQ(openWith->text(), QStringLiteral("Open With…"));

    openWith->trigger();
    ASSERT_TRUE(eventually([&] { return m_dialogs.openedFiles.size() == 1; }));
    // Each recorded entry pairs the path of the local copy with a flag telling whether the user is
    // to choose the application.
    const QString copy = m_dialogs.openedFiles.first().first;
    EXPECT_TRUE(m_dialogs.openedFiles.first().second) << "the application was to be chosen";
    EXPECT_TRUE(copy.startsWith(PrivateCopy::root() + u'/'));
    EXPECT_EQ(readFile(copy), "<h1>v1</h1>\n");

    m_window->findChild<QAction *>(QStringLiteral("showEditing"))->trigger();
    auto *editing = m_window->findChild<EditingWindow *>();
    ASSERT_NE(editing, nullptr);
    EXPECT_TRUE(editing->isVisible());
    QAbstractItemModel *rows = editing->list()->model();
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("page.html — Up to date"));
    // The uploading text is only there for a moment, and looking at the row now and then could
    // miss it. Every change is recorded instead, and the connection has to exist before the save.
    QStringList shown;
    QObject::connect(rows, &QAbstractItemModel::dataChanged, editing,
        [&] { shown.append(rows->index(0, 0).data().toString()); });

    // The stand-in editor saves; the row says the change is going up, then that it is there.
    ASSERT_TRUE(saveLikeSed(copy, QStringLiteral("s/v1/v2/")));
    // The server file is waited for first: the row already reads "Up to date" before the save, so
    // waiting for the row alone could succeed before anything was uploaded.
    ASSERT_TRUE(eventually([&] { return readFile(serverFile()) == "<h1>v2</h1>\n"; }));
    ASSERT_TRUE(eventually([&] {
        return rows->index(0, 0).data().toString() == QStringLiteral("page.html — Up to date");
    }));
    EXPECT_TRUE(shown.contains(QStringLiteral("page.html — Uploading changes…")))
        << shown.join(u'\n').toStdString();

    // Changed on the server in between: the question comes, Cancel keeps both versions.
    ASSERT_TRUE(writeFile(serverFile(), "<h1>edited on the server</h1>\n"));
    ASSERT_TRUE(saveLikeSed(copy, QStringLiteral("s/v2/v3/")));
    ASSERT_TRUE(eventually([&] { return !m_dialogs.questions.isEmpty(); }));
    EXPECT_EQ(m_dialogs.questions.last(),
        QStringLiteral("\"/page.html\" has changed on the server since you opened it. Replace "
                       "it with your version?"));
    EXPECT_EQ(rows->index(0, 0).data().toString(),
        QStringLiteral("page.html — Changes kept in the local copy only"));
    // After the refusal the server keeps its own edit and the local copy keeps v3; neither
    // overwrites the other.
    EXPECT_EQ(readFile(serverFile()), "<h1>edited on the server</h1>\n");
    EXPECT_EQ(readFile(copy), "<h1>v3</h1>\n");

    // Quitting with that change not uploaded asks; the answer No keeps Orvanta running.
    QSignalSpy quit(m_window, &MainWindow::quitRequested);
    m_window->requestQuit();
    EXPECT_EQ(m_dialogs.questions.last(),
        QStringLiteral("1 edited file has changes that are not on the server. Their copies "
                       "stay in %1. Quit anyway?")
            .arg(PrivateCopy::root()));
    EXPECT_EQ(quit.count(), 0);

    // Stop Editing asks too, since the copy holds the change; yes removes the copy.
    editing->list()->setCurrentIndex(rows->index(0, 0));
    auto *stop = editing->findChild<QPushButton *>(QStringLiteral("stopEditing"));
    ASSERT_NE(stop, nullptr);
    // The answer is still no, so the row and the copy must both survive this first click.
    stop->click();
    EXPECT_EQ(rows->rowCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(copy));
    m_dialogs.confirmAnswer = true;
    stop->click();
    EXPECT_EQ(rows->rowCount(), 0);
    // The directory that held the copy must be gone, not just the file in it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath()));
    // Giving up the copy must not push its contents to the server.
    EXPECT_EQ(readFile(serverFile()), "<h1>edited on the server</h1>\n");

    // "Open" uses the desktop's own choice.
    std::unique_ptr<QMenu> again(list()->createRowMenu(rowNamed(QStringLiteral("page.html"))));
    menuItem(*again, QStringLiteral("open"))->trigger();
    // The list of opened files still holds the first one, so the new opening is the second entry.
    ASSERT_TRUE(eventually([&] { return m_dialogs.openedFiles.size() == 2; }));
    EXPECT_FALSE(m_dialogs.openedFiles.last().second);
    // The v3 copy was removed, so this one is fetched afresh and holds what the server has now.
    EXPECT_EQ(readFile(m_dialogs.openedFiles.last().first), "<h1>edited on the server</h1>\n");
}

} // namespace
