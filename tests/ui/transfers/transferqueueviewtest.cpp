#include <gtest/gtest.h>

#include <QAccessible>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "ftp/ftpclient.h"
#include "ftp/private/clientfactory.h"
#include "support/peertls.h"
#include "support/scriptedftppeer.h"
#include "support/testcertificates.h"
#include "transfers/transferlistmodel.h"
#include "transfers/transfermanager.h"
#include "ui/transfers/transferqueueview.h"
#include "ui/transfers/transferrow.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

TEST(TransferRowTest, BarValueIsClampedForDisplayOnly)
{
    // An invalid QVariant, meaning no progress is known, has to give an empty bar. Values outside
    // 0 to 1 stick to the nearer end, so 1.75 draws as 1.0 and -0.5 as 0.0, while 0.25 passes
    // unchanged.
    const struct
    {
        QVariant progress;
        double bar;
    } cases[] = {
        {QVariant(), 0.0},
        {QVariant(0.25), 0.25},
        {QVariant(1.0), 1.0},
        {QVariant(1.75), 1.0},
        {QVariant(-0.5), 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TransferRow::barValue(c.progress), c.bar)
            << c.progress.toString().toStdString();
}

TEST(TransferQueueViewTest, RowsKeptFromTheLastRunWaitForStartFromTheRowOrTheHeader)
{
    TransferManager transfers;
    TransferQueueView view(transfers);
    view.resize(400, 200);
    view.show();
    EXPECT_FALSE(view.startAllButton()->isVisible());
    RemoteClient::Configuration server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = 9;
    server.username = QStringLiteral("user");
    // Restoring differs from enqueueing: this row gets no status of its own, yet it comes back as
    // one that waits for Start. The server is stored along with it, which is how the row can later
    // name where it wants to connect.
    transfers.restore(Transfer(QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                          QStringLiteral("/a.txt"), Transfer::Direction::download),
        server);
    // A row that had already failed is restored with its error text, zero bytes done and no known
    // total. It must be startable in the same way as the row that never ran.
    transfers.restore(Transfer(QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")),
                          QStringLiteral("/b.txt"), Transfer::Direction::upload,
                          Transfer::Status::failed, 0, std::nullopt, QStringLiteral("Timed out")),
        server);
    EXPECT_TRUE(view.startAllButton()->isVisible());
    QListView *rows = view.list();
    // Opens the row's menu through the keyboard and returns its labels, or an empty list if no
    // menu appeared. The menu is looked up by object name below the view, so it is deleted at
    // once; a leftover would be found again by the next call and report the wrong row.
    const auto labelsOfMenu = [&](int row) {
        rows->setCurrentIndex(rows->model()->index(row, 0));
        QTest::keyClick(rows, Qt::Key_Menu);
        QMenu *menu = view.findChild<QMenu *>(QStringLiteral("transferRowMenu"));
        QStringList labels;
        if (menu) {
            for (QAction *action : menu->actions())
                labels.append(action->text());
            menu->close();
            delete menu;
        }
        return labels;
    };
    // The key presses that follow go to the list, so it takes the focus before the first menu is
    // asked for.
    rows->setFocus();
    EXPECT_EQ(labelsOfMenu(0), (QStringList {QStringLiteral("Start"), QStringLiteral("Cancel")}));
    // The failed row has nothing left to cancel, so Start is its sole action.
    EXPECT_EQ(labelsOfMenu(1), QStringList {QStringLiteral("Start")});
    EXPECT_EQ(rows->model()->index(0, 0).data(TransferListModel::StatusTextRole).toString(),
        QStringLiteral("Waiting for Start"));

    // Not connected to its server, Return on the row only says where it wants to go.
    rows->setCurrentIndex(rows->model()->index(0, 0));
    QTest::keyClick(rows, Qt::Key_Return);
    // Return must leave the row startable: without a client the press changes the row's wording
    // and not its state.
    EXPECT_TRUE(transfers.transferAt(0).canStart());
    EXPECT_EQ(rows->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("a.txt, Connect to user@127.0.0.1:9 to start it"));

    // The client is made for the same host, port and user the rows were restored with. Setting it
    // must not release them, so that work left from an earlier run waits for an explicit click.
    transfers.setClient(FTPClient::create(server.host, server.port, server.username, {}));
    EXPECT_TRUE(transfers.transferAt(0).canStart()) << "a connection starts nothing by itself";
    view.startAllButton()->click();
    // The states are read straight after the click, with no event loop in between, so the header
    // button has to move both rows on synchronously, the failed one included. With nothing left to
    // start, the button hides again.
    EXPECT_FALSE(transfers.transferAt(0).canStart());
    EXPECT_FALSE(transfers.transferAt(1).canStart());
    EXPECT_FALSE(view.startAllButton()->isVisible());
}

TEST(TransferQueueViewTest, ClearCompletedFollowsStatusesAndRowsFollowTheQueue)
{
    // Without a client nothing runs, so the statuses stay where the test puts them.
    TransferManager transfers;
    TransferQueueView view(transfers);
    view.resize(400, 200);
    view.show();
    // The height is taken here as a baseline and compared again after fifty more rows, to show
    // that the panel does not grow with its content.
    EXPECT_EQ(view.height(), 200);
    EXPECT_FALSE(view.clearButton()->isVisible());
    auto *none = view.findChild<QLabel *>();
    ASSERT_NE(none, nullptr);

    const Transfer first(QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
        QStringLiteral("/a.txt"), Transfer::Direction::upload);
    const Transfer second(QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")),
        QStringLiteral("/b.txt"), Transfer::Direction::download);
    transfers.enqueue(first);
    transfers.enqueue(second);
    EXPECT_TRUE(view.clearButton()->isVisible());
    // The clear button shows as soon as there are rows but stays disabled until one of them has
    // finished.
    EXPECT_FALSE(view.clearButton()->isEnabled());
    ASSERT_EQ(view.list()->model()->rowCount(), 2);
    EXPECT_EQ(view.list()->model()->index(0, 0).data().toString(), QStringLiteral("a.txt"));

    // The row is identified by the Transfer the test kept, not by a row number. A cancelled row
    // counts as finished for clearing, which is what enables the button.
    transfers.cancel(first);
    EXPECT_TRUE(view.clearButton()->isEnabled());
    view.clearButton()->click();
    // Clearing removes just the cancelled row, so b.txt moves up from row 1 to row 0 and the
    // button has nothing to act on any more.
    ASSERT_EQ(view.list()->model()->rowCount(), 1);
    EXPECT_EQ(view.list()->model()->index(0, 0).data().toString(), QStringLiteral("b.txt"));
    EXPECT_FALSE(view.clearButton()->isEnabled());

    // Many rows scroll inside the fixed height.
    for (int i = 0; i < 50; ++i)
        transfers.enqueue(Transfer(QUrl::fromLocalFile(QStringLiteral("/tmp/f%1").arg(i)),
            QStringLiteral("/f"), Transfer::Direction::upload));
    EXPECT_EQ(view.height(), 200);
}

Transfer waiting(const QString &name)
{
    return Transfer(QUrl::fromLocalFile(QStringLiteral("/tmp/") + name), u'/' + name,
        Transfer::Direction::upload);
}

TEST(TransferQueueViewTest, RowsSayTheirStateToTheEyeAndToScreenReaders)
{
    // Without a client nothing runs: the states are the ones given.
    TransferManager transfers;
    TransferQueueView view(transfers);
    view.resize(500, 200);
    view.show();
    Transfer failed = waiting(QStringLiteral("failed.txt"));
    failed.status = Transfer::Status::failed;
    // The markup in the error is deliberate: the checks below expect the tags back literally,
    // which shows that a server's text is not interpreted as rich text on the way to a screen
    // reader.
    failed.error = QStringLiteral("Server error: 550 <b>denied</b>");
    Transfer done = waiting(QStringLiteral("done.txt"));
    done.status = Transfer::Status::completed;
    done.bytesTransferred = 1500000;
    done.totalBytes = 1500000;
    transfers.enqueue(done);
    transfers.enqueue(failed);
    transfers.enqueue(waiting(QStringLiteral("next.txt")));

    // The first number counts completed rows only. The failed row does not count, and neither does
    // the row that is cancelled further down, so the text stays "1 of 3".
    EXPECT_EQ(view.summary()->text(), QStringLiteral("1 of 3"));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.list());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    // Asks the accessibility table for the cell anew on each call, so the answer reflects the
    // row's state at that moment and can be compared before and after a change.
    const auto spoken
        = [&](int row) { return list->tableInterface()->cellAt(row, 0)->text(QAccessible::Name); };
    EXPECT_EQ(spoken(0), QStringLiteral("done.txt, Completed"));
    // A failure is spoken before the file name, unlike the other states, which follow it. Someone
    // stepping quickly through the list hears the important word first.
    EXPECT_EQ(spoken(1), QStringLiteral("Failed: failed.txt, Server error: 550 <b>denied</b>"));
    EXPECT_EQ(spoken(2), QStringLiteral("next.txt, Waiting"));
    // The description adds what the short name leaves out: direction, amount, status and both
    // paths.
    EXPECT_EQ(list->tableInterface()->cellAt(1, 0)->text(QAccessible::Description),
        QStringLiteral("Upload, 0 bytes, Failed: Server error: 550 <b>denied</b>, From "
                       "/tmp/failed.txt, To /failed.txt"));

    // The row's menu offers what the row can do; the keyboard reaches both.
    QListView *rows = view.list();
    rows->setFocus();
    rows->setCurrentIndex(rows->model()->index(2, 0));
    // Delete on the current row cancels it. The row stays in the list as cancelled instead of
    // disappearing.
    QTest::keyClick(rows, Qt::Key_Delete);
    EXPECT_EQ(transfers.transferAt(2).status, Transfer::Status::cancelled);
    EXPECT_EQ(spoken(2), QStringLiteral("next.txt, Cancelled"));
    EXPECT_EQ(view.summary()->text(), QStringLiteral("1 of 3"));

    rows->setCurrentIndex(rows->model()->index(1, 0));
    QTest::keyClick(rows, Qt::Key_Menu);
    QMenu *menu = view.findChild<QMenu *>(QStringLiteral("transferRowMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (QAction *action : menu->actions())
        labels.append(action->text());
    // This failed row was enqueued in the present run, so it offers Retry, where a failed row that
    // was restored offers Start.
    EXPECT_EQ(labels, QStringList {QStringLiteral("Retry")});
    menu->actions().first()->trigger();
    menu->close();
    EXPECT_EQ(transfers.transferAt(1).status, Transfer::Status::queued);
    // A retry reuses the entry: the id is still that of the test's own object, and the row keeps
    // its place.
    EXPECT_EQ(transfers.transferAt(1).id, failed.id);
    EXPECT_EQ(spoken(1), QStringLiteral("failed.txt, Waiting"));

    // Return runs the row's button: retry on a cancelled row.
    rows->setCurrentIndex(rows->model()->index(2, 0));
    QTest::keyClick(rows, Qt::Key_Return);
    EXPECT_EQ(transfers.transferAt(2).status, Transfer::Status::queued);
}

// Receives the file URLs that would otherwise open desktop programs, and keeps them in order.
// QDesktopServices calls the slot by its name, so the class needs Q_OBJECT and the name must match
// the string given to setUrlHandler.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

/// The desktop's file manager as the session bus offers it, recording what it is asked.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Holds one entry per call, each being the full list of URIs passed in that call, so a test
    // can tell one call with two files from two calls.
    QList<QStringList> shown;

public Q_SLOTS:
    // Exported to the bus under the interface name set above. The slot's name and parameter types
    // form the D-Bus method, so the unused second string has to stay in the signature for calls to
    // match.
    void ShowItems(const QStringList &uris, const QString &) { shown.append(uris); }
};

// Opens the menu of a row with the keyboard and returns the action with the given text, or null if
// there is no menu or no such action. When labels is given, the text of each action is appended to
// it in menu order. The action belongs to its menu, so callers trigger it directly and do not
// delete it.
QAction *menuItem(QListView *rows, int row, const QString &text, QStringList *labels = nullptr)
{
    rows->setCurrentIndex(rows->model()->index(row, 0));
    QTest::keyClick(rows, Qt::Key_Menu);
    auto *menu = rows->findChild<QMenu *>(QStringLiteral("transferRowMenu"));
    if (!menu)
        return nullptr;
    // The menu cannot be deleted here because the returned action lives in it. Taking its name
    // away keeps the next call from finding this one instead of the new menu.
    menu->setObjectName(QString());
    menu->close();
    QAction *found = nullptr;
    for (QAction *action : menu->actions()) {
        if (labels)
            labels->append(action->text());
        if (action->text() == text)
            found = action;
    }
    return found;
}

TEST(TransferQueueViewTest, ACompletedRowOpensItsFileAndShowsItInTheFileManager)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs the private session bus of scripts/run-tests.sh";
    UrlCatcher desktop;
    // URL handlers apply to the whole process, so this one is unset at the end of the test to keep
    // it from catching URLs opened elsewhere.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    TransferManager transfers;
    TransferQueueView view(transfers);
    view.resize(500, 200);
    view.show();
    Transfer done(QUrl::fromLocalFile(QStringLiteral("/tmp/got/a file.iso")),
        QStringLiteral("/a file.iso"), Transfer::Direction::download);
    done.status = Transfer::Status::completed;
    transfers.enqueue(done);
    transfers.enqueue(waiting(QStringLiteral("next.txt")));
    QListView *rows = view.list();
    rows->setFocus();

    QStringList labels;
    QAction *open = menuItem(rows, 0, QStringLiteral("Open"), &labels);
    EXPECT_EQ(labels, (QStringList {QStringLiteral("Open"), QStringLiteral("Show in Folder")}));
    ASSERT_NE(open, nullptr);
    open->trigger();
    EXPECT_EQ(
        desktop.opened, QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/tmp/got/a file.iso"))});
    // A queued row has no Open action, so the lookup gives null.
    EXPECT_EQ(menuItem(rows, 1, QStringLiteral("Open")), nullptr) << "not before it is there";

    // No file manager on the bus: the folder is opened instead.
    desktop.opened.clear();
    menuItem(rows, 0, QStringLiteral("Show in Folder"))->trigger();
    // Whether a file manager answers is learned over the bus, so the fallback may come after
    // trigger() has returned. The wait ends as soon as something is opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.isEmpty(); }, 20000));
    EXPECT_EQ(desktop.opened, QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/tmp/got"))});

    // With one, it is asked to show the file selected, and nothing else opens.
    QDBusConnection managerBus
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fileManager"));
    FakeFileManager manager;
    // The object is registered before the service name is claimed, so anyone who sees the name can
    // already reach the object.
    ASSERT_TRUE(managerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    desktop.opened.clear();
    menuItem(rows, 0, QStringLiteral("Show in Folder"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 20000));
    EXPECT_EQ(manager.shown,
        QList<QStringList> {
            {QUrl::fromLocalFile(QStringLiteral("/tmp/got/a file.iso")).toString()}});
    // Handles events still pending, so that a folder opened in addition to the call would be
    // recorded before the list is checked.
    QTest::qWait(0);
    EXPECT_TRUE(desktop.opened.isEmpty());
    // Giving up the name returns the bus to having no file manager, which is the condition the
    // first half of this test starts from.
    managerBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fileManager"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// A download whose server goes away half way: the row says it failed, first, with how far it
// got, and the part waits beside the destination for a retry.
TEST(TransferQueueViewTest, ADownloadWhoseServerHangsUpSaysSoFirstAndKeepsItsPart)
{
    // Static, so the certificate is set up once and outlives the peers of both rounds.
    static const PeerTlsServer tls(TestCertificates::instance().trusted());
    for (const bool overTls : {false, true}) {
        SCOPED_TRACE(overTls ? "TLS" : "plain");
        // Plays the server's side of one download. The condition covers both rounds: with TLS a
        // failed login ends the script, while the comma expression runs the plain login and then
        // yields false, so the script goes on.
        ScriptedFtpPeer peer([overTls](ScriptedFtpConnection &c) {
            if (overTls ? !c.loginWithTls(tls) : (c.login(), false))
                return;
            // The size is announced in full, 262000 bytes, though far fewer will follow. That is
            // how the client can later say how much was missing.
            c.answer("213 262000");
            c.answer(c.openPassive());
            c.acceptData();
            c.answer("150 Sending");
            if (overTls)
                c.startDataTls(tls);
            c.sendData(QByteArray(98000, 'x'));
            // The data connection is cut after 98000 of the 262000 bytes, and no closing reply
            // follows the 150, so the client must not take the end of data for the end of the
            // file.
            c.cutData();
        });
        RemoteClient::Configuration server;
        server.host = peer.host();
        server.port = peer.port();
        server.username = QStringLiteral("user");
        server.password = QStringLiteral("secret");
        if (overTls) {
            // The secure round refuses to go on without TLS, and the extra authority file lets the
            // client verify the certificate the peer presents.
            server.security = ConnectionSecurity::requireTLS;
            server.extraAuthoritiesFile = TestCertificates::instance().authorityFile();
        }
        TransferManager transfers;
        transfers.setClient(Private::ClientFactory::create(server, std::chrono::seconds(10)));
        TransferQueueView view(transfers);
        view.resize(500, 200);
        view.show();
        QTemporaryDir local;
        const Transfer download(QUrl::fromLocalFile(local.filePath(QStringLiteral("big.bin"))),
            QStringLiteral("/big.bin"), Transfer::Direction::download);
        transfers.enqueue(download);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return transfers.transferAt(0).status == Transfer::Status::failed; }, 20000));

        // The amounts use decimal units: 98000 bytes read as 98 KB and 262000 as 262 KB. The same
        // sentence is expected on screen and from the screen reader, with only the part in front
        // differing.
        const QString what
            = QStringLiteral("the server closed the connection after 98 KB of 262 KB");
        const QModelIndex row = view.list()->model()->index(0, 0);
        EXPECT_EQ(row.data(TransferListModel::StatusTextRole).toString(),
            QStringLiteral("Failed: ") + what);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.list());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->tableInterface()->cellAt(0, 0)->text(QAccessible::Name),
            QStringLiteral("Failed: big.bin, ") + what);
        EXPECT_TRUE(row.data(TransferListModel::CanRetryRole).toBool());
        // The bytes are kept under the partial path and the destination name stays unused, so a
        // broken download cannot be mistaken for a finished file. The 98000 bytes on disk match
        // the amount in the message.
        EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("big.bin"))));
        EXPECT_EQ(QFileInfo(TransferManager::partialPath(download)).size(), 98000);
    }
}

TEST(TransferQueueViewTest, TheRowButtonCancelsAndAnAddedRowIsScrolledTo)
{
    TransferManager transfers;
    TransferQueueView view(transfers);
    view.resize(500, 200);
    view.show();
    // Row positions and scrolling depend on real geometry, so the window has to be on screen
    // before rows are added.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 30; ++i)
        transfers.enqueue(waiting(QStringLiteral("f%1.txt").arg(i)));
    QListView *rows = view.list();
    const QModelIndex last = rows->model()->index(29, 0);
    EXPECT_TRUE(rows->viewport()->rect().intersects(rows->visualRect(last)))
        << "the newest row is in view";
    // A scroll position above zero proves that the last row is visible because the list moved to
    // it, not because all thirty rows happen to fit.
    EXPECT_GT(rows->verticalScrollBar()->value(), 0);

    // The button's area is computed from a style option and not asked of a child widget, so the
    // test fills in the rectangle and font itself. visualRect() uses viewport coordinates, which
    // is why the click is sent to the viewport.
    QStyleOptionViewItem option;
    option.rect = rows->visualRect(last);
    option.font = rows->font();
    const QRect button = TransferRow::buttonRect(option, last);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(transfers.transferAt(29).status, Transfer::Status::cancelled);
}

TEST(TransferQueueViewTest, FilesOfFolderTransfersAreCountedButNotListed)
{
    TransferManager transfers;
    TransferQueueView view(transfers);
    view.resize(500, 200);
    view.show();
    Transfer ofBatch = waiting(QStringLiteral("in-folder.txt"));
    // The batch id is what marks a transfer as part of a folder. The row is left out of this list
    // but still counted in the summary.
    ofBatch.batchId = QUuid::createUuid();
    ofBatch.status = Transfer::Status::completed;
    transfers.enqueue(ofBatch);
    EXPECT_EQ(view.list()->model()->rowCount(), 0);
    EXPECT_FALSE(view.list()->isVisible());
    EXPECT_FALSE(view.clearButton()->isVisible()) << "nothing of the panel's own to clear";
    EXPECT_EQ(view.summary()->text(), QStringLiteral("1 of 1"));
    // Finds the placeholder by elimination: a visible label that is neither the summary nor the
    // panel's title.
    QLabel *placeholder = nullptr;
    for (auto *label : view.findChildren<QLabel *>())
        if (label->isVisible() && label != view.summary()
            && label->text() != QStringLiteral("Transfers"))
            placeholder = label;
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(),
        QStringLiteral("The files of folder transfers are listed with their folder, above"));

    transfers.enqueue(waiting(QStringLiteral("alone.txt")));
    ASSERT_EQ(view.list()->model()->rowCount(), 1);
    EXPECT_EQ(view.list()->model()->index(0, 0).data().toString(), QStringLiteral("alone.txt"));
    EXPECT_TRUE(view.list()->isVisible());
    // The first row of the panel's own swaps the placeholder for the list. The completed file of
    // the batch must not enable clearing, since this panel does not show it.
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_FALSE(view.clearButton()->isEnabled()) << "the finished file is its folder's";
}

} // namespace

#include "transferqueueviewtest.moc"
