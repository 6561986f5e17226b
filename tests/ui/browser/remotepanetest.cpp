/*
 * Drives a remote file browser pane through simulated mouse, key, menu and drag input against an
 * FTP server running as a separate process. A shared fixture fills the server's root folder on
 * disk, builds the pane in a real window and offers helpers that find rows, trigger menu items and
 * look up open dialogs. Input travels from the widgets to the session or the transfer manager, and
 * the tests check the result in the model, in the widgets and on the server's disk. Network work
 * finishes on later turns of the event loop, so a test has to connect first and wait before it
 * reads a result.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

#include "common/bytecountformatter.h"
#include "session/remoteentrylistmodel.h"
#include "session/sessionmanager.h"
#include "sites/sitestore.h"
#include "support/ftpserverprocess.h"
#include "support/memorysecretstore.h"
#include "support/testfiles.h"
#include "support/throttlingproxy.h"
#include "transfers/transferlistmodel.h"
#include "transfers/transfermanager.h"
#include "ui/shell/connectionbar.h"
#include "ui/browser/filelist.h"
#include "ui/browser/filerow.h"
#include "ui/browser/pathbar.h"
#include "ui/widgets/emptystateview.h"
#include "ui/browser/connectingview.h"
#include "ui/browser/remotepane.h"
#include "ui/browser/renamesheet.h"
#include "ui/browser/savename.h"
#include "ui/transfers/transferqueueview.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

// Builds file content that shows misplaced blocks. The i / 251 term shifts the sequence, so it
// does not simply repeat every 256 bytes: byte 0 is 0, while byte 256 is (256 * 131 + 1) & 0xff =
// 1. The product is int arithmetic, so size has to stay below about 16 million.
QByteArray patterned(int size)
{
    // Leaving the buffer uninitialized is fine because the loop writes every index from 0 to size
    // - 1.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return bytes;
}

/// The folder names the path bar's buttons show.
QStringList crumbTexts(const PathBar *bar)
{
    // Reads the accessible name rather than the visible text, so a check on these strings also
    // covers what a screen reader is told.
    QStringList texts;
    for (const QToolButton *button : bar->crumbButtons())
        texts.append(button->accessibleName());
    return texts;
}

// File names cannot hold "/", so the markup here closes no tags.
const QString htmlName = QStringLiteral("<b>x<img src=x.png>");

// Fixture that owns a server and a window for each test. The session, transfers and dialog answers
// come from the base class, whose members are destroyed after these, so the window takes the pane
// down while the session it uses still exists.
class RemotePaneTest : public ViewTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests need not
        // check again that the server runs or the window is up.
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        const QString root = m_server.rootPath();
        // One call creates both pub and the empty incoming inside it. Tests rely on incoming being
        // empty, and on pub holding exactly one file and one folder.
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("pub/incoming")));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/a.txt"), patterned(1500)));
        // Large enough that a download through the throttling proxy, which lets 64 * 1024 = 65536
        // bytes pass, cannot reach its end.
        ASSERT_TRUE(writeFile(root + QStringLiteral("/pub/big.bin"), patterned(700000)));
        ASSERT_TRUE(writeFile(root + u'/' + htmlName, "markup"));

        m_site.name = QStringLiteral("Test server");
        m_site.host = m_server.host();
        m_site.port = m_server.port();
        m_site.username = m_server.user();
        m_site.security = ConnectionSecurity::plain;

        // The window is the parent and deletes the pane, so nothing here may delete m_pane.
        m_pane = new RemotePane(environment(), &m_window);
        m_window.resize(800, 600);
        m_pane->resize(800, 600);
        m_window.show();
        // Visibility checks and mouse positions mean little until the window is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    // Being connected is not enough: rows can only be looked up once the first listing has loaded,
    // so this waits for all three states. The assertions leave only this helper, not the test that
    // called it.
    void connectAndWait()
    {
        m_session.connect(m_site, m_server.password());
        ASSERT_TRUE(eventually([&] {
            return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
        }));
        ASSERT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    }

    // Returns at once if nothing is running. It is therefore useful only after an action that sets
    // the loading state before it returns, as the navigation actions do; for other changes wait
    // for the row or status itself.
    void waitIdle()
    {
        ASSERT_TRUE(
            eventually([&] { return !m_session.isConnecting() && !m_session.isLoading(); }));
        ASSERT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    }

    FileList *list() const { return m_pane->fileList(); }

    // Searches the display text of column 0 and returns the first match. A missing name gives an
    // invalid index, which tests use to wait for rows to appear or vanish. Look the index up again
    // after a reload instead of keeping it.
    QModelIndex rowNamed(const QString &name) const
    {
        QAbstractItemModel *model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name)
                return model->index(row, 0);
        }
        return {};
    }

    // Lists the texts in menu order. A separator has no text, so it shows up as an empty string in
    // the expected lists.
    QStringList menuTexts(const QString &name)
    {
        // The menu is handed over to the caller, and the unique_ptr deletes it once the texts are
        // read.
        std::unique_ptr<QMenu> menu(list()->createRowMenu(rowNamed(name)));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << action->text();
        return texts;
    }

    // Fires the action as a click would, while the menu is still alive. The text must match
    // exactly, including the single "…" character. Dialogs opened this way must not block, because
    // callers look them up after this returns.
    void triggerMenuItem(const QString &name, const QString &item)
    {
        std::unique_ptr<QMenu> menu(list()->createRowMenu(rowNamed(name)));
        for (QAction *action : menu->actions()) {
            if (action->text() == item) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no menu item " << item.toStdString();
    }

    // Reads the server's folder straight from disk, so it shows what really happened there even
    // when the pane's listing is out of date. The directory is appended to the root path as it
    // stands and so needs a leading slash.
    QStringList remoteNames(const QString &directory = QString())
    {
        return QDir(m_server.rootPath() + directory)
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }

    void doubleClick(const QModelIndex &index)
    {
        // An invalid index would have an empty rectangle, and the clicks would land on no
        // particular row.
        ASSERT_TRUE(index.isValid());
        // The list lays out its rows on a later turn of the event loop.
        ASSERT_TRUE(eventually(
            [&] { return list()->indexAt(list()->visualRect(index).center()) == index; }));
        // Taken only after the wait above, because the row's rectangle is not settled before the
        // layout has run.
        const QPoint point = list()->visualRect(index).center();
        // What the window system sends for a double-click: a click, then a press that is
        // also a double-click, then its release.
        QWidget *viewport = list()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        QTest::mousePress(viewport, Qt::LeftButton, {}, point);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
    }

    // Finds a dialog by type and object name below the window. A closed dialog may still exist as
    // a child, so hidden ones are passed over; null means that none is open.
    template<typename T> T *openDialog(const char *objectName)
    {
        for (T *dialog : m_window.findChildren<T *>(QString::fromLatin1(objectName))) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    FtpServerProcess m_server {FtpServerProcess::Kind::pyftpdlib};
    Site m_site;
    QWidget m_window;
    // Null until SetUp has run; afterwards it points to a child of m_window and lives as long as
    // the window does.
    RemotePane *m_pane = nullptr;
};

// Needs neither server nor window. A trailing slash does not count as a level: "/pub/incoming/"
// gives "/pub", the same as without the slash. The root and the empty path have no parent at all.
TEST(PathBarTest, ParentDirectory)
{
    const struct
    {
        QString path;
        // An empty optional means "no parent", which keeps that case apart from any path,
        // including an empty one.
        std::optional<QString> parent;
    } cases[] = {
        {QStringLiteral("/"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("/pub"), QStringLiteral("/")},
        {QStringLiteral("/pub/incoming"), QStringLiteral("/pub")},
        {QStringLiteral("/pub/incoming/"), QStringLiteral("/pub")},
        {QStringLiteral("/pub/"), QStringLiteral("/")},
        {QStringLiteral("/a b/c d"), QStringLiteral("/a b")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PathBar::parentDirectory(c.path), c.parent) << c.path.toStdString();
}

TEST_F(RemotePaneTest, ConnectedLayoutRowsAndPlainTextNames)
{
    EXPECT_FALSE(m_pane->showsConnectedLayout());
    connectAndWait();
    EXPECT_TRUE(m_pane->showsConnectedLayout());
    EXPECT_EQ(m_pane->connectionBar()->title(), QStringLiteral("Test server"));
    // Nothing has been queued yet, and the panel stays hidden while it has no transfers.
    EXPECT_FALSE(m_pane->transferQueue()->isVisible());

    FileRow *row = list()->rowDelegate();
    const QModelIndex file = rowNamed(QStringLiteral("a.txt"));
    const QModelIndex directory = rowNamed(QStringLiteral("pub"));
    const QModelIndex markup = rowNamed(htmlName);
    ASSERT_TRUE(file.isValid() && directory.isValid() && markup.isValid());
    // 1500 is the size SetUp gave a.txt; going through the same formatter keeps the check free of
    // the exact wording.
    EXPECT_EQ(row->sizeText(file), formatByteCount(1500));
    EXPECT_FALSE(row->dateText(file).isEmpty());
    EXPECT_TRUE(row->sizeText(directory).isEmpty());
    EXPECT_EQ(row->nameText(markup), htmlName);
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::ExtendedSelection);

    EXPECT_EQ(menuTexts(QStringLiteral("a.txt")),
        (QStringList {QStringLiteral("Download…"), QStringLiteral("Delete"),
            QStringLiteral("Rename…"), QStringLiteral("Properties…"), QString(),
            QStringLiteral("Copy Path"), QStringLiteral("Copy Address")}));
    // A folder can be synchronised with a local one.
    EXPECT_EQ(menuTexts(QStringLiteral("pub")),
        (QStringList {QStringLiteral("Download…"), QStringLiteral("Delete"),
            QStringLiteral("Rename…"), QStringLiteral("Synchronize…"),
            QStringLiteral("Properties…"), QString(), QStringLiteral("Copy Path"),
            QStringLiteral("Copy Address")}));

    // Markup in a name reaches every place that shows it as the text itself.
    triggerMenuItem(htmlName, QStringLiteral("Delete"));
    // Deleting a file asks without consulting the server first, so the dialog is looked up with no
    // wait. Folders behave differently.
    auto *alert = openDialog<QMessageBox>("deleteAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert->text(), QStringLiteral("Delete \"") + htmlName + QStringLiteral("\"?"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("This cannot be undone."));
    buttonWithText(alert, QStringLiteral("Cancel"))->click();
    // Checked on disk: cancelling must leave the file alone.
    EXPECT_TRUE(remoteNames().contains(htmlName));

    triggerMenuItem(htmlName, QStringLiteral("Rename…"));
    auto *sheet = openDialog<RenameSheet>("RenameSheet");
    ASSERT_NE(sheet, nullptr);
    auto *prompt = sheet->findChild<QLabel *>(QStringLiteral("prompt"));
    EXPECT_EQ(prompt->textFormat(), Qt::PlainText);
    EXPECT_EQ(prompt->text(), QStringLiteral("Enter a new name for \"") + htmlName + u'"');
    buttonWithText(sheet, QStringLiteral("Cancel"))->click();

    // The power button says what it does, to the eye and to the accessibility layer.
    auto *disconnect = m_pane->findChild<QToolButton *>(QStringLiteral("disconnect"));
    ASSERT_NE(disconnect, nullptr);
    EXPECT_EQ(disconnect->toolTip(), QStringLiteral("Disconnect"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(disconnect)->text(QAccessible::Name),
        QStringLiteral("Disconnect"));
}

// Walks from the root to pub, on to the empty incoming and back up, checking the crumbs and
// buttons at each stop.
TEST_F(RemotePaneTest, NavigationAndPathBarEnableRules)
{
    connectAndWait();
    PathBar *bar = m_pane->pathBar();
    EXPECT_EQ(crumbTexts(bar), QStringList {QStringLiteral("/")});
    EXPECT_FALSE(bar->upButton()->isEnabled());
    EXPECT_TRUE(bar->refreshButton()->isEnabled());

    // The buttons' states at the moment each load starts.
    struct WhileLoading
    {
        bool refreshEnabled;
        bool upEnabled;
    };
    QList<WhileLoading> whileLoading;
    // The signal fires at the start and at the end of a load, and the isLoading check keeps the
    // start. Slots run in the order they were connected, so the recorded values depend on the path
    // bar having reacted before this lambda.
    QObject::connect(&m_session, &SessionManager::isLoadingChanged, &m_window, [&] {
        if (m_session.isLoading())
            whileLoading.append({bar->refreshButton()->isEnabled(), bar->upButton()->isEnabled()});
    });

    // A double-click on a file does nothing; on a directory it navigates.
    doubleClick(rowNamed(QStringLiteral("a.txt")));
    EXPECT_TRUE(whileLoading.isEmpty());
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/"));
    doubleClick(rowNamed(QStringLiteral("pub")));
    // No wait here: the load must start inside the double-click. The count of exactly one also
    // shows that the extra click and press of the sequence do not navigate a second time.
    ASSERT_EQ(whileLoading.size(), 1);
    // Only refresh is checked on this first step, since up was disabled at the root anyway. The
    // next navigation starts below the root and checks both.
    EXPECT_FALSE(whileLoading.last().refreshEnabled);
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));
    EXPECT_EQ(crumbTexts(bar), (QStringList {QStringLiteral("/"), QStringLiteral("pub")}));
    EXPECT_TRUE(bar->upButton()->isEnabled());
    EXPECT_TRUE(rowNamed(QStringLiteral("big.bin")).isValid());

    doubleClick(rowNamed(QStringLiteral("incoming")));
    // Loading does not disable the up button, only refresh.
    ASSERT_EQ(whileLoading.size(), 2);
    EXPECT_TRUE(whileLoading.last().upEnabled);
    EXPECT_FALSE(whileLoading.last().refreshEnabled);
    waitIdle();
    EXPECT_EQ(crumbTexts(bar),
        (QStringList {QStringLiteral("/"), QStringLiteral("pub"), QStringLiteral("incoming")}));
    // Takes the first widget found below the viewport without asking for a name, so adding another
    // child widget there could make this pick the wrong one.
    auto *empty = list()->viewport()->findChild<QWidget *>();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());

    bar->upButton()->click();
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));
    // The same pointer is used again, so the view has to be hidden, not deleted, once the folder
    // shown has entries.
    EXPECT_FALSE(empty->isVisible());
    bar->upButton()->click();
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/"));
    EXPECT_FALSE(bar->upButton()->isEnabled());

    // Refresh shows what changed on the server.
    ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/new.txt"), "new"));
    bar->refreshButton()->click();
    ASSERT_TRUE(eventually([&] { return rowNamed(QStringLiteral("new.txt")).isValid(); }));
}

TEST_F(RemotePaneTest, MarkupPathIsShownLiterally)
{
    const QString directory = QStringLiteral("<img src=x>");
    // Created before connecting, so that the first listing already contains it.
    ASSERT_TRUE(QDir(m_server.rootPath()).mkdir(directory));
    connectAndWait();
    doubleClick(rowNamed(directory));
    waitIdle();
    EXPECT_EQ(crumbTexts(m_pane->pathBar()), (QStringList {QStringLiteral("/"), directory}));
    // The crumb texts above come from the accessible names; this checks the visible label as well.
    EXPECT_EQ(m_pane->pathBar()->crumbButtons().last()->text(), directory);
}

TEST_F(RemotePaneTest, RenameAndDeleteThroughTheirDialogs)
{
    connectAndWait();
    triggerMenuItem(QStringLiteral("a.txt"), QStringLiteral("Rename…"));
    auto *sheet = openDialog<RenameSheet>("RenameSheet");
    ASSERT_NE(sheet, nullptr);
    auto *field = sheet->findChild<QLineEdit *>();
    EXPECT_EQ(field->text(), QStringLiteral("a.txt"));
    // The blanks around the name must be dropped: "  b.txt " has to arrive on the server as
    // "b.txt".
    field->setText(QStringLiteral("  b.txt "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(eventually([&] { return rowNamed(QStringLiteral("b.txt")).isValid(); }));
    EXPECT_FALSE(rowNamed(QStringLiteral("a.txt")).isValid());
    EXPECT_TRUE(remoteNames().contains(QStringLiteral("b.txt")));

    // A folder is counted first, and the question says what it holds.
    triggerMenuItem(QStringLiteral("pub"), QStringLiteral("Delete"));
    QMessageBox *alert = nullptr;
    // The count needs answers from the server, so the dialog comes later. The assignment inside
    // the condition keeps the pointer from the poll that succeeds, and a null result means polling
    // again.
    ASSERT_TRUE(
        eventually([&] { return (alert = openDialog<QMessageBox>("treeRemovalQuestion")); }));
    // pub holds big.bin and incoming, hence 1 file in 1 folder; pub itself is not counted.
    EXPECT_EQ(alert->text(), QStringLiteral("Delete \"pub\" and its 1 file in 1 folder?"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("This cannot be undone."));
    buttonWithText(alert, QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(remoteNames().contains(QStringLiteral("pub")));

    // Emptied in place: the listing the cancel asked for may run now, and must still see it.
    ASSERT_TRUE(QFile::remove(m_server.rootPath() + QStringLiteral("/pub/big.bin")));
    ASSERT_TRUE(QDir(m_server.rootPath()).rmdir(QStringLiteral("pub/incoming")));
    triggerMenuItem(QStringLiteral("b.txt"), QStringLiteral("Delete"));
    alert = openDialog<QMessageBox>("deleteAlert");
    ASSERT_NE(alert, nullptr);
    buttonWithText(alert, QStringLiteral("Delete"))->click();
    ASSERT_TRUE(eventually([&] { return !rowNamed(QStringLiteral("b.txt")).isValid(); }));
    // The row may go before the session has settled, so the next folder deletion starts only once
    // no load is running.
    waitIdle();
    EXPECT_FALSE(remoteNames().contains(QStringLiteral("b.txt")));
    triggerMenuItem(QStringLiteral("pub"), QStringLiteral("Delete"));
    ASSERT_TRUE(
        eventually([&] { return (alert = openDialog<QMessageBox>("treeRemovalQuestion")); }));
    // With big.bin and incoming removed there is nothing to count, and the question leaves the
    // numbers out.
    EXPECT_EQ(alert->text(), QStringLiteral("Delete \"pub\"?"));
    buttonWithText(alert, QStringLiteral("Delete"))->click();
    // Deleting a folder runs as a batch. Calling last() on an empty list is not allowed, so a
    // batch must already be there when the polling starts.
    ASSERT_TRUE(eventually([&] { return m_folderTransfers.batches().last().isFinished(); }));
    // Finished only says that the batch has ended; the state says that it succeeded.
    EXPECT_EQ(m_folderTransfers.batches().last().state, TransferBatch::State::completed);
    EXPECT_FALSE(remoteNames().contains(QStringLiteral("pub")));
    // The listing that follows the deletion shows it.
    ASSERT_TRUE(eventually([&] { return !rowNamed(QStringLiteral("pub")).isValid(); }));
}

// Opens two dialogs for two different entries at once, so that a reload can affect one and leave
// the other.
TEST_F(RemotePaneTest, OpenDialogsFollowTheirEntryAcrossReloads)
{
    connectAndWait();
    triggerMenuItem(QStringLiteral("a.txt"), QStringLiteral("Rename…"));
    triggerMenuItem(htmlName, QStringLiteral("Delete"));
    RenameSheet *sheet = openDialog<RenameSheet>("RenameSheet");
    QMessageBox *alert = openDialog<QMessageBox>("deleteAlert");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(alert, nullptr);
    sheet->findChild<QLineEdit *>()->setText(QStringLiteral("typed"));

    // A reload that keeps both entries keeps both dialogs and what was typed.
    ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/other.txt"), "x"));
    m_session.refresh();
    // The new row proves that the reload has arrived; checking the dialogs any earlier would show
    // nothing about it.
    ASSERT_TRUE(eventually([&] { return rowNamed(QStringLiteral("other.txt")).isValid(); }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(sheet->findChild<QLineEdit *>()->text(), QStringLiteral("typed"));

    // A reload without a.txt closes its sheet only.
    QFile::remove(m_server.rootPath() + QStringLiteral("/a.txt"));
    m_session.refresh();
    ASSERT_TRUE(eventually([&] { return !rowNamed(QStringLiteral("a.txt")).isValid(); }));
    EXPECT_EQ(openDialog<RenameSheet>("RenameSheet"), nullptr);
    // Compares the pointer, not just its presence: the same dialog must have survived rather than
    // a new one taking its place.
    EXPECT_EQ(openDialog<QMessageBox>("deleteAlert"), alert);
}

TEST_F(RemotePaneTest, DownloadThroughTheSaveDialogAndTheTransferPanel)
{
    QTemporaryDir local;
    connectAndWait();

    // Cancelling the dialog queues nothing.
    m_dialogs.answer = std::nullopt;
    triggerMenuItem(QStringLiteral("a.txt"), QStringLiteral("Download…"));
    EXPECT_EQ(m_dialogs.proposedNames, QStringList {QStringLiteral("a.txt")});
    EXPECT_TRUE(m_transfers.transfers().isEmpty());
    EXPECT_FALSE(m_pane->transferQueue()->isVisible());

    const QString target = local.filePath(QStringLiteral("copy.txt"));
    m_dialogs.answer = target;
    triggerMenuItem(htmlName, QStringLiteral("Download…"));
    EXPECT_EQ(m_dialogs.proposedNames.last(), proposedSaveName(htmlName));
    triggerMenuItem(QStringLiteral("a.txt"), QStringLiteral("Download…"));
    // Read without a wait, so a single file has to be queued by the time the menu action returns.
    // The cancelled attempt has added nothing to the count.
    ASSERT_EQ(m_transfers.transfers().size(), 2);
    EXPECT_EQ(m_transfers.transfers().at(0).remotePath, u'/' + htmlName);
    EXPECT_EQ(m_transfers.transfers().at(1).remotePath, QStringLiteral("/a.txt"));
    EXPECT_TRUE(m_pane->transferQueue()->isVisible());
    QListView *rows = m_pane->transferQueue()->list();
    EXPECT_EQ(rows->model()->rowCount(), 2);

    ASSERT_TRUE(eventually(
        [&] { return m_transfers.transfers().at(1).status == Transfer::Status::completed; }));
    EXPECT_EQ(readFile(target), patterned(1500));
    // The row has to show the same progress text that the transfer itself gives.
    EXPECT_EQ(rows->model()->index(1, 0).data(TransferListModel::FormattedProgressRole).toString(),
        m_transfers.transfers().at(1).formattedProgress());

    // The panel stays when the session ends: its transfers are still there.
    m_session.disconnect();
    ASSERT_TRUE(eventually([&] { return !m_pane->showsConnectedLayout(); }));
    EXPECT_TRUE(m_pane->transferQueue()->isVisible());
    connectAndWait();
    EXPECT_TRUE(m_pane->transferQueue()->isVisible());

    QPushButton *clear = m_pane->transferQueue()->clearButton();
    EXPECT_TRUE(clear->isEnabled());
    clear->click();
    EXPECT_TRUE(m_transfers.transfers().isEmpty());
    EXPECT_FALSE(m_pane->transferQueue()->isVisible());
}

TEST_F(RemotePaneTest, ARunningDownloadStaysInSightAfterDisconnectAndNamesItsSite)
{
    QTemporaryDir local;
    // Forwards to the same server, so the same user and password work while host and port make it
    // a different site.
    ThrottlingProxy proxy(m_server.host(), m_server.port());
    Site slow = m_site;
    slow.name = QStringLiteral("Slow mirror");
    slow.host = proxy.host();
    slow.port = proxy.port();

    // The same file from two sites, into two folders: the rows tell them apart.
    connectAndWait();
    m_dialogs.answer = local.filePath(QStringLiteral("fast/big.bin"));
    ASSERT_TRUE(QDir(local.path()).mkpath(QStringLiteral("fast")));
    ASSERT_TRUE(QDir(local.path()).mkpath(QStringLiteral("slow")));
    m_session.navigate(QStringLiteral("/pub"));
    waitIdle();
    triggerMenuItem(QStringLiteral("big.bin"), QStringLiteral("Download…"));
    // The first transfer has to be complete before the session moves on, so that the proxy holds
    // up only the second one.
    ASSERT_TRUE(eventually(
        [&] { return m_transfers.transfers().at(0).status == Transfer::Status::completed; }));

    m_session.connect(slow, m_server.password());
    // Spelled out here because connectAndWait would connect to m_site. The wait cannot pass on the
    // old connection as long as connecting begins inside connect().
    ASSERT_TRUE(eventually([&] {
        return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
    }));
    // 65536 bytes against a file of 700000 stalls the download part way, which keeps it running
    // for the checks below.
    proxy.limitData(64 * 1024);
    m_session.navigate(QStringLiteral("/pub"));
    waitIdle();
    m_dialogs.answer = local.filePath(QStringLiteral("slow/big.bin"));
    triggerMenuItem(QStringLiteral("big.bin"), QStringLiteral("Download…"));
    // Once the allowance is used up the download is known to have begun, so its row can be
    // expected to say "transferring".
    ASSERT_TRUE(proxy.waitUntilSpent());

    m_session.disconnect();
    ASSERT_TRUE(eventually([&] { return !m_pane->showsConnectedLayout(); }));
    TransferQueueView *panel = m_pane->transferQueue();
    EXPECT_TRUE(panel->isVisible());
    QListView *rows = panel->list();
    ASSERT_EQ(rows->model()->rowCount(), 2);
    const QModelIndex fast = rows->model()->index(0, 0);
    const QModelIndex running = rows->model()->index(1, 0);
    // Both rows show the same file name, which is why the place text has to tell them apart.
    EXPECT_EQ(fast.data().toString(), running.data().toString());
    EXPECT_EQ(running.data(TransferListModel::StatusRole).toString(), u"transferring"_s);
    EXPECT_EQ(fast.data(TransferListModel::PlaceTextRole).toString(),
        u"Test server · "_s + local.filePath(u"fast"_s));
    EXPECT_EQ(running.data(TransferListModel::PlaceTextRole).toString(),
        u"Slow mirror · "_s + local.filePath(u"slow"_s));
    EXPECT_EQ(running.data(Qt::ToolTipRole).toString(),
        u"From Slow mirror: /pub/big.bin\nTo "_s + local.filePath(u"slow/big.bin"_s));
    // Child 1 is the second row, since the list has a single column and no headers.
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(rows)->child(1);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->text(QAccessible::Description).contains(u"Slow mirror: /pub/big.bin"_s));

    // Still there to stop: the row's own key cancels it.
    rows->setFocus();
    // The key acts on the current row, so the running transfer has to be made current first.
    rows->setCurrentIndex(running);
    QTest::keyClick(rows, Qt::Key_Delete);
    ASSERT_TRUE(eventually(
        [&] { return m_transfers.transfers().at(1).status == Transfer::Status::cancelled; }));
    // A cancelled transfer stays in the list, and so the panel stays too.
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(RemotePaneTest, DroppedFilesQueueUploadsToTheDirectoryOfTheDrop)
{
    QTemporaryDir local;
    const QString first = local.filePath(QStringLiteral("one.bin"));
    // Blanks and a non-ASCII letter check that the name survives the way through the URL and the
    // FTP commands.
    const QString second = local.filePath(QStringLiteral("two words é.txt"));
    ASSERT_TRUE(writeFile(first, patterned(300000)));
    ASSERT_TRUE(writeFile(second, "second"));
    connectAndWait();
    doubleClick(rowNamed(QStringLiteral("pub")));
    waitIdle();

    struct Accepted
    {
        bool enter;
        bool move;
        bool drop;
    };
    // Sends enter, move and drop straight to the viewport. The drop is sent even if the enter was
    // refused, so each handler has to decide for itself. The mime data dies when the lambda
    // returns, so the receiver must take the URLs during the events.
    const auto drop = [&](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint point = list()->viewport()->rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(list()->viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(list()->viewport(), &move);
        QDropEvent dropEvent(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(list()->viewport(), &dropEvent);
        return Accepted {enter.isAccepted(), move.isAccepted(), dropEvent.isAccepted()};
    };
    // The drag cursor says no at once to a drop that would upload nothing.
    const struct
    {
        const char *label;
        QList<QUrl> urls;
    } refused[] = {
        {"no URLs", {}},
        {"only web and mail URLs",
            {QUrl(QStringLiteral("https://example.org/x")),
                QUrl(QStringLiteral("ftp://example.org/y")),
                QUrl(QStringLiteral("mailto:me@example.org"))}},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.label);
        const Accepted accepted = drop(c.urls);
        EXPECT_FALSE(accepted.enter);
        EXPECT_FALSE(accepted.move);
        EXPECT_FALSE(accepted.drop);
        EXPECT_TRUE(m_transfers.transfers().isEmpty());
    }

    // One local file is enough for the drag to be accepted. The web address is skipped, so three
    // URLs give two uploads, in the order they were dropped.
    const Accepted mixed = drop({QUrl::fromLocalFile(first),
        QUrl(QStringLiteral("https://example.org/x")), QUrl::fromLocalFile(second)});
    EXPECT_TRUE(mixed.enter);
    EXPECT_TRUE(mixed.move);
    EXPECT_TRUE(mixed.drop);
    // Moving on at once does not change where the dropped files go.
    m_pane->pathBar()->upButton()->click();
    // Also guards the wait below: all_of is true for an empty list, so the transfers must be known
    // to exist first.
    ASSERT_TRUE(eventually([&] { return m_transfers.transfers().size() == 2; }));
    EXPECT_EQ(m_transfers.transfers().at(0).remotePath, QStringLiteral("/pub/one.bin"));
    EXPECT_EQ(m_transfers.transfers().at(1).remotePath, QStringLiteral("/pub/two words é.txt"));
    EXPECT_EQ(m_transfers.transfers().at(0).direction, Transfer::Direction::upload);
    EXPECT_TRUE(m_pane->transferQueue()->isVisible());
    ASSERT_TRUE(eventually([&] {
        const QList<Transfer> &all = m_transfers.transfers();
        return std::all_of(all.begin(), all.end(),
            [](const Transfer &t) { return t.status == Transfer::Status::completed; });
    }));
    // Compares the bytes on the server's disk, as a completed status alone does not prove the
    // content.
    EXPECT_EQ(readFile(m_server.rootPath() + QStringLiteral("/pub/one.bin")), patterned(300000));
    EXPECT_EQ(readFile(m_server.rootPath() + QStringLiteral("/pub/two words é.txt")), "second");
    // Lets the listing started by the up button finish before the current path is checked.
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/"));
}

} // namespace

namespace {

// Connects to a second site while the first is still open and looks at the pane at the very start
// of that change, before any answer from the server.
TEST_F(RemotePaneTest, WhileConnectingThePaneNamesTheSiteAndHidesTheOldListing)
{
    connectAndWait();
    ASSERT_TRUE(m_pane->showsConnectedLayout());
    Site other = m_site;
    other.name = QStringLiteral("Other <b>site</b>");
    // What the pane shows the moment the connecting starts (the pane reacts first).
    std::optional<bool> connectedLayoutWhileConnecting;
    QString title;
    QObject::connect(&m_session, &SessionManager::isConnectingChanged, m_pane, [&] {
        // Records the first start only; the signal also fires when connecting ends, and by then
        // the pane may show the new site.
        if (!m_session.isConnecting() || connectedLayoutWhileConnecting)
            return;
        connectedLayoutWhileConnecting = m_pane->showsConnectedLayout();
        const ConnectingView *message = m_pane->connectingView();
        // Asks whether the view would be shown inside the pane, whatever the state of the window.
        // A hidden view leaves the title empty, which fails the check below.
        title = message->isVisibleTo(m_pane) ? message->title() : QString();
    });
    m_session.connect(other, m_server.password());
    // No wait: connecting must begin inside connect(). It also protects the dereference below,
    // which is not allowed on an empty optional.
    ASSERT_TRUE(connectedLayoutWhileConnecting.has_value());
    // From the double-click on, the old site's listing and green dot are gone.
    EXPECT_FALSE(*connectedLayoutWhileConnecting);
    // The tags in the site's name have to come through as plain characters.
    EXPECT_EQ(title, QStringLiteral("Connecting to Other <b>site</b>…"));
    ASSERT_TRUE(eventually([&] { return m_pane->showsConnectedLayout(); }));
    EXPECT_FALSE(m_session.isConnecting());
}

} // namespace
