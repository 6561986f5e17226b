// The files of a folder transfer in the window: a live list with the panel's row controls,
// and the transfer panel without them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "folders/foldertransfers.h"
#include "session/sessionmanager.h"
#include "support/ftpserverprocess.h"
#include "support/testfiles.h"
#include "support/throttlingproxy.h"
#include "transfers/transferlistmodel.h"
#include "ui/transfers/batchfilesdialog.h"
#include "ui/transfers/folderbatchesview.h"
#include "ui/transfers/folderbatchrow.h"
#include "ui/browser/remotepane.h"
#include "ui/transfers/transferqueueview.h"
#include "ui/transfers/transferrow.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

/// A connection through a proxy that can hold the transfer connection's data, so the files
/// of a batch wait in the queue while the test works on them.
class BatchFilesDialogTest : public ViewTest
{
protected:
    // Writes the server's files before connecting, so that the first listing already holds pub and
    // big.bin. A fatal assertion here keeps the test body from running, which lets the tests take
    // a shown window and a loaded listing for granted.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        // Each file holds its own relative path, so pub/two.txt contains "pub/two.txt" and a
        // finished download can be matched to its source.
        for (const QString &name : {u"pub/one.txt"_s, u"pub/two.txt"_s, u"pub/sub/three.txt"_s})
            ASSERT_TRUE(writeFile(m_server.rootPath() + u'/' + name, name.toUtf8()));
        // Thirty times the 100000 bytes the proxy lets through later, so this download cannot
        // finish before it is held.
        ASSERT_TRUE(writeFile(m_server.rootPath() + u"/big.bin"_s, patterned(3000000, 'b')));
        Site site;
        site.name = u"Test server"_s;
        // The site points at the proxy, not at the server, so the traffic can be held on the way.
        site.host = m_proxy.host();
        site.port = m_proxy.port();
        site.username = m_server.user();
        site.security = ConnectionSecurity::plain;
        m_pane = new RemotePane(environment(), &m_window);
        m_window.resize(800, 600);
        m_pane->resize(800, 600);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_session.connect(site, m_server.password());
        // entryNamed() reads the session's listing, so being connected is not enough: loading must
        // have ended too.
        ASSERT_TRUE(eventually([&] {
            return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
        }));
    }

    /// Holds the transfer connection with a file queued on its own running; with one
    /// transfer at a time the batch's files wait behind it.
    void holdTheTransferConnection()
    {
        // The order counts: the slot limit and the data limit must stand before big.bin is queued,
        // or it could run through and leave the slot free for the batch.
        m_transfers.setTransfersAtOnce(1);
        m_proxy.limitData(100000, ThrottlingProxy::WhenSpent::hold, m_proxy.controlConnections());
        m_transfers.enqueue(Transfer(QUrl::fromLocalFile(m_local.filePath(u"big.bin"_s)),
            u"/big.bin"_s, Transfer::Direction::download));
        // Once the allowance is spent, big.bin stays running without moving on and keeps the
        // single slot until unlimit() is called.
        ASSERT_TRUE(m_proxy.waitUntilSpent());
    }

    // An absent name is recorded as a failure and yields an empty entry; a fatal assertion cannot
    // be used in a function that returns a value.
    RemoteEntry entryNamed(const QString &name) const
    {
        for (const RemoteEntry &entry : m_session.entries())
            if (entry.name == name)
                return entry;
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }

    // Clicks the row's button and looks for the dialog right away, so it has to open within the
    // click. The batch id tells it from the lists of other batches, and closed dialogs that are
    // still children of the window are passed over. Returns null if none fits.
    BatchFilesDialog *openFiles(FolderBatchRow *row)
    {
        row->filesButton()->click();
        for (auto *dialog : m_window.findChildren<BatchFilesDialog *>())
            if (dialog->isVisible() && dialog->batchId() == row->batchId())
                return dialog;
        return nullptr;
    }

    // Finds a row by the text shown in its first column, or gives -1. Tests look rows up by name
    // instead of relying on a fixed order.
    static int rowNamed(const QAbstractItemModel &model, const QString &name)
    {
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row, 0).data().toString() == name)
                return row;
        return -1;
    }

    /// What a screen reader says for each row of the list, by name.
    static QStringList spoken(QAbstractItemView *list)
    {
        // Goes through the accessibility interface, so name and status are checked as they are
        // announced. Sorting keeps the expected lists independent of row order; without a table
        // interface the result is empty and the comparison fails.
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list);
        QStringList texts;
        if (!table || !table->tableInterface())
            return texts;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            texts.append(table->tableInterface()->cellAt(row, 0)->text(QAccessible::Name));
        texts.sort();
        return texts;
    }

    FtpServerProcess m_server {FtpServerProcess::Kind::pyftpdlib};
    // Takes its target from m_server, so it must be declared after it: members are initialised in
    // the order of declaration.
    ThrottlingProxy m_proxy {m_server.host(), m_server.port()};
    QTemporaryDir m_local;
    QWidget m_window;
    RemotePane *m_pane = nullptr;
};

TEST_F(BatchFilesDialogTest, TheListFollowsTheBatchAndActsOnSingleFiles)
{
    holdTheTransferConnection();
    const QUuid id = m_folderTransfers.download(u"/"_s, {entryNamed(u"pub"_s)}, m_local.path());
    ASSERT_EQ(m_pane->folderBatches()->rows().size(), 1);
    // A QPointer turns null by itself if the dialog is deleted while the test still holds it.
    QPointer<BatchFilesDialog> dialog = openFiles(m_pane->folderBatches()->rows().first());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QAbstractItemView *files = dialog->list();
    EXPECT_EQ(files->model()->rowCount(), 0) << "opened before the walk found anything";

    // The files appear as the walk queues them, and wait behind the running file.
    ASSERT_TRUE(eventually([&] {
        const TransferBatch *batch = m_folderTransfers.batch(id);
        return batch && batch->state == TransferBatch::State::running
            && files->model()->rowCount() == 3;
    }));
    EXPECT_EQ(spoken(files),
        QStringList({u"one.txt, Waiting"_s, u"three.txt, Waiting"_s, u"two.txt, Waiting"_s}));
    EXPECT_EQ(
        dialog->statusLabel()->text(), FolderBatchRow::statusText(*m_folderTransfers.batch(id)));
    EXPECT_FALSE(dialog->leftOut()->isVisible()) << "nothing was left out";

    // The panel shows the file queued on its own, not the batch's; its summary counts all.
    QAbstractItemView *panel = m_pane->transferQueue()->list();
    ASSERT_EQ(panel->model()->rowCount(), 1);
    EXPECT_EQ(panel->model()->index(0, 0).data().toString(), u"big.bin"_s);
    // Three files of the batch and big.bin make 4; none has finished while big.bin is held.
    EXPECT_TRUE(m_pane->transferQueue()->summary()->text().startsWith(u"0 of 4"_s))
        << m_pane->transferQueue()->summary()->text().toStdString();

    // The row's button cancels that file alone.
    const int two = rowNamed(*files->model(), u"two.txt"_s);
    ASSERT_GE(two, 0);
    const QModelIndex twoIndex = files->model()->index(two, 0);
    const QUuid twoId = twoIndex.data(TransferListModel::IdRole).toUuid();
    // The button's place is computed from the row's rectangle and font. visualRect() gives
    // viewport coordinates, which is why the click goes to the viewport and not to the list.
    QStyleOptionViewItem option;
    option.rect = files->visualRect(twoIndex);
    option.font = files->font();
    const QRect button = TransferRow::buttonRect(option, twoIndex);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(spoken(files),
        QStringList({u"one.txt, Waiting"_s, u"three.txt, Waiting"_s, u"two.txt, Cancelled"_s}));
    EXPECT_EQ(m_folderTransfers.batch(id)->state, TransferBatch::State::running);

    // Return on the cancelled row retries it, under its id.
    files->setFocus();
    files->setCurrentIndex(files->model()->index(rowNamed(*files->model(), u"two.txt"_s), 0));
    QTest::keyClick(files, Qt::Key_Return);
    EXPECT_EQ(spoken(files),
        QStringList({u"one.txt, Waiting"_s, u"three.txt, Waiting"_s, u"two.txt, Waiting"_s}));

    // Delete cancels one for good; the others run once the connection goes on.
    files->setCurrentIndex(files->model()->index(rowNamed(*files->model(), u"one.txt"_s), 0));
    QTest::keyClick(files, Qt::Key_Delete);
    m_proxy.unlimit();
    ASSERT_TRUE(eventually([&] { return m_folderTransfers.batch(id)->isFinished(); }));
    EXPECT_EQ(spoken(files),
        QStringList({u"one.txt, Cancelled"_s, u"three.txt, Completed"_s, u"two.txt, Completed"_s}));
    EXPECT_EQ(readFile(m_local.filePath(u"pub/two.txt"_s)), "pub/two.txt");
    EXPECT_FALSE(QFile::exists(m_local.filePath(u"pub/one.txt"_s)));
    // The cancelled one.txt counts among the failed files here.
    EXPECT_EQ(dialog->statusLabel()->text(), u"1 of 3 files failed"_s);
    // Searches by id and not by name: a retry that queued a new transfer would show two.txt again,
    // but under another id.
    bool twoListed = false;
    for (int row = 0; row < files->model()->rowCount(); ++row)
        twoListed
            |= files->model()->index(row, 0).data(TransferListModel::IdRole).toUuid() == twoId;
    EXPECT_TRUE(twoListed);
}

TEST_F(BatchFilesDialogTest, FilesOfABatchGoWithItsRowNotWithThePanelsClearing)
{
    holdTheTransferConnection();
    const QUuid id = m_folderTransfers.download(u"/"_s, {entryNamed(u"pub"_s)}, m_local.path());
    QPointer<BatchFilesDialog> dialog = openFiles(m_pane->folderBatches()->rows().first());
    ASSERT_NE(dialog, nullptr);
    m_proxy.unlimit();
    ASSERT_TRUE(eventually([&] {
        // big.bin is not part of the batch, so the batch's end alone does not prove that it is
        // done; activeCount() covers it.
        return m_folderTransfers.batch(id)->isFinished() && m_transfers.activeCount() == 0;
    }));
    ASSERT_EQ(m_folderTransfers.batch(id)->state, TransferBatch::State::completed);
    // Three files from pub and big.bin; the counts below go from 4 to 3 to 0.
    ASSERT_EQ(m_transfers.count(), 4);

    // Clear Completed of the panel takes the file queued on its own only.
    QPushButton *clearPanel = m_pane->transferQueue()->clearButton();
    ASSERT_TRUE(clearPanel->isEnabled());
    clearPanel->click();
    EXPECT_EQ(m_transfers.count(), 3);
    EXPECT_EQ(m_pane->transferQueue()->list()->model()->rowCount(), 0);
    EXPECT_FALSE(clearPanel->isVisible());
    EXPECT_EQ(dialog->list()->model()->rowCount(), 3) << "the batch's files stay listed";

    // Clear Finished of the folders takes the batch with its files, and its list closes.
    m_pane->folderBatches()->clearButton()->click();
    EXPECT_EQ(m_transfers.count(), 0);
    EXPECT_TRUE(m_pane->folderBatches()->rows().isEmpty());
    // Closing may delete the dialog at once, later or not at all, so both a null pointer and a
    // hidden dialog pass.
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

// The state goes from running to cancelled, back to running through the retry of one file, and
// ends as failed because the other two files stay cancelled.
TEST_F(BatchFilesDialogTest, AFileRetriedFromACancelledBatchBringsTheBatchBack)
{
    holdTheTransferConnection();
    const QUuid id = m_folderTransfers.download(u"/"_s, {entryNamed(u"pub"_s)}, m_local.path());
    FolderBatchRow *row = m_pane->folderBatches()->rows().first();
    QPointer<BatchFilesDialog> dialog = openFiles(row);
    ASSERT_NE(dialog, nullptr);
    QAbstractItemView *files = dialog->list();
    ASSERT_TRUE(eventually([&] {
        return m_folderTransfers.batch(id)->state == TransferBatch::State::running
            && files->model()->rowCount() == 3;
    }));
    row->cancelButton()->click();
    EXPECT_EQ(m_folderTransfers.batch(id)->state, TransferBatch::State::cancelled);
    EXPECT_EQ(spoken(files),
        QStringList({u"one.txt, Cancelled"_s, u"three.txt, Cancelled"_s, u"two.txt, Cancelled"_s}));
    EXPECT_TRUE(m_pane->folderBatches()->clearButton()->isEnabled());

    // While its file runs again the batch is not finished, so clearing cannot take it.
    files->setFocus();
    files->setCurrentIndex(files->model()->index(rowNamed(*files->model(), u"two.txt"_s), 0));
    QTest::keyClick(files, Qt::Key_Return);
    // Read without waiting: the retry must bring the batch back within the key press. two.txt is
    // just waiting here, as the proxy still holds big.bin.
    EXPECT_EQ(m_folderTransfers.batch(id)->state, TransferBatch::State::running);
    EXPECT_FALSE(m_pane->folderBatches()->clearButton()->isEnabled());

    m_proxy.unlimit();
    ASSERT_TRUE(eventually([&] { return m_folderTransfers.batch(id)->isFinished(); }));
    EXPECT_EQ(m_folderTransfers.batch(id)->state, TransferBatch::State::failed);
    EXPECT_EQ(dialog->statusLabel()->text(), u"2 of 3 files failed"_s);
    EXPECT_EQ(readFile(m_local.filePath(u"pub/two.txt"_s)), "pub/two.txt");
}

} // namespace
