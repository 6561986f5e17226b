/*
 * Checks that the list model and the batch filters above it mirror the transfer queue through
 * precise row signals. Most tests give the manager no client, so entries keep the status they were
 * queued with and the expected rows are fixed; one runs a real download to count its progress
 * changes. Changes go from the manager to TransferListModel and from there to each
 * BatchFilterModel. Rows are compared by transfer id, since positions shift when entries are
 * cleared.
 */
#include <memory>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "support/ftpserverprocess.h"
#include "support/testfiles.h"
#include "transfers/batchfiltermodel.h"
#include "transfers/transferlistmodel.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using Orvanta::Testing::FtpServerProcess;
using Orvanta::Testing::writeFile;

namespace {

// The status is set up front, which lets a test place a completed or running entry in the queue
// without any transfer taking place. Both paths are made from the name, and neither file has to
// exist.
Transfer transferWith(Transfer::Status status, const QString &name = QStringLiteral("file.txt"))
{
    return Transfer(QUrl::fromLocalFile(QStringLiteral("/tmp/") + name), u'/' + name,
        Transfer::Direction::upload, status);
}

// Reads the ids through the model's public interface, so the same helper serves the full list and
// the filtered ones, and the result shows order as well as membership.
QList<QUuid> rowIds(const QAbstractItemModel &model)
{
    QList<QUuid> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(TransferListModel::IdRole).toUuid());
    return ids;
}

TEST(TransferListModelTest, FollowsTheQueueRowByRow)
{
    TransferManager manager; // no client: nothing runs
    TransferListModel model(&manager);
    // Checks the model's signals and indexes against Qt's rules during the whole test; Fatal
    // aborts at the first breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    const QList<Transfer> transfers = {transferWith(Transfer::Status::completed),
        transferWith(Transfer::Status::queued, QStringLiteral("b.txt")),
        transferWith(Transfer::Status::failed), transferWith(Transfer::Status::transferring)};
    for (const Transfer &transfer : transfers)
        manager.enqueue(transfer);
    ASSERT_EQ(inserted.count(), 4);
    for (int i = 0; i < 4; ++i) {
        // The arguments of rowsInserted are parent, first and last. Equal first and last mean that
        // each enqueue adds exactly one row, at the end.
        EXPECT_EQ(inserted[i][1].toInt(), i);
        EXPECT_EQ(inserted[i][2].toInt(), i);
    }

    // A plain index, not a persistent one. It can be used again after the cancel because that
    // moves no row, but not after clearCompleted().
    const QModelIndex second = model.index(1);
    EXPECT_EQ(second.data(Qt::DisplayRole).toString(), QStringLiteral("b.txt"));
    EXPECT_EQ(second.data(TransferListModel::StatusRole).toString(), QStringLiteral("queued"));
    EXPECT_EQ(second.data(TransferListModel::DirectionRole).toString(), QStringLiteral("upload"));
    // An entry that has not started gives an invalid value rather than 0, so a view can tell "no
    // progress known" from "0 percent".
    EXPECT_FALSE(second.data(TransferListModel::ProgressRole).isValid());
    EXPECT_FALSE(second.data(TransferListModel::ErrorRole).isValid());
    EXPECT_EQ(second.data(TransferListModel::TransferRole).value<Transfer>(), transfers[1]);

    EXPECT_EQ(second.data(TransferListModel::StatusTextRole).toString(), QStringLiteral("Waiting"));
    EXPECT_EQ(second.data(Qt::AccessibleTextRole).toString(), QStringLiteral("b.txt, Waiting"));
    EXPECT_EQ(second.data(Qt::AccessibleDescriptionRole).toString(),
        QStringLiteral("Upload, 0 bytes, Waiting, From /tmp/b.txt, To /b.txt"));
    EXPECT_EQ(
        second.data(Qt::ToolTipRole).toString(), QStringLiteral("From /tmp/b.txt\nTo /b.txt"));
    EXPECT_EQ(
        second.data(TransferListModel::LocalPathRole).toString(), QStringLiteral("/tmp/b.txt"));
    EXPECT_TRUE(second.data(TransferListModel::CanCancelRole).toBool());
    EXPECT_FALSE(second.data(TransferListModel::CanRetryRole).toBool());

    // With nothing running, cancelling a queued entry takes effect at once, so the checks need no
    // event loop.
    manager.cancel(transfers[1]);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(second.data(TransferListModel::StatusRole).toString(), QStringLiteral("cancelled"));
    // Cancelling is not a failure: the entry can be retried but carries no error.
    EXPECT_FALSE(second.data(TransferListModel::ErrorRole).isValid());
    EXPECT_EQ(second.data(Qt::AccessibleTextRole).toString(), QStringLiteral("b.txt, Cancelled"));
    EXPECT_TRUE(second.data(TransferListModel::CanRetryRole).toBool());
    EXPECT_FALSE(second.data(TransferListModel::CanCancelRole).toBool());

    // Row 1 is cancelled by now, so rows 0 to 2 (completed, cancelled, failed) are all finished
    // and adjacent. The transferring entry at row 3 stays.
    manager.clearCompleted();
    EXPECT_EQ(rowIds(model), QList<QUuid> {transfers[3].id});
    EXPECT_EQ(removed.count(), 1); // rows 0 to 2 went as one run
    // A reset would make views drop their selection and scroll position, so the model has to
    // report removed rows instead.
    EXPECT_EQ(reset.count(), 0);
}

TEST(TransferListModelTest, EachProgressReportChangesOnlyItsRow)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    QTemporaryDir local;
    ASSERT_TRUE(writeFile(
        QDir(server.rootPath()).filePath(QStringLiteral("big.bin")), QByteArray(500000, 'z')));

    TransferManager manager;
    // Queued before the model exists, so the model must also pick up entries already there. It
    // takes row 0 and leaves row 1 to the download, which makes a change reported for the wrong
    // row visible.
    manager.enqueue(transferWith(Transfer::Status::completed, QStringLiteral("earlier.txt")));
    TransferListModel model(&manager);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int rowChanges = 0;
    int managerChanges = 0;
    // Counts the manager's own signals, to be compared at the end with the model's dataChanged
    // signals.
    QObject::connect(
        &manager, &TransferManager::transferChanged, &model, [&] { ++managerChanges; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
        [&](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            ++rowChanges;
            EXPECT_EQ(topLeft.row(), 1);
            EXPECT_EQ(bottomRight.row(), 1);
            // The row shows the entry as it is at this very notification.
            EXPECT_EQ(topLeft.data(TransferListModel::TransferRole).value<Transfer>(),
                manager.transfers().at(1));
        });

    const Transfer download(QUrl::fromLocalFile(local.filePath(QStringLiteral("big.bin"))),
        QStringLiteral("/big.bin"), Transfer::Direction::download);
    manager.setClient(
        FTPClient::create(server.host(), server.port(), server.user(), server.password()));
    manager.enqueue(download);
    QSignalSpy changes(&manager, &TransferManager::transfersChanged);
    // The status is read before each wait, so changes made before the spy existed are not missed.
    while (manager.transfers().at(1).status != Transfer::Status::completed)
        ASSERT_TRUE(changes.wait(60000)) << "the download stopped moving";

    EXPECT_GE(rowChanges, 4); // started, at least one report (two changes), completed
    // Equal counts mean that the model neither merges nor repeats changes: one dataChanged for
    // each transferChanged.
    EXPECT_EQ(rowChanges, managerChanges);
    EXPECT_EQ(model.index(1).data(TransferListModel::ProgressRole).toDouble(), 1.0);
    EXPECT_EQ(model.rowCount(), 2);
}

TEST(BatchFilesTest, LiveAsLongAsTheirBatchAndListedOnlyWithIt)
{
    TransferManager manager; // no client: the statuses stay as enqueued
    TransferListModel model(&manager);
    // A null id selects the files that belong to no batch.
    BatchFilterModel alone(QUuid(), nullptr);
    alone.setSourceModel(&model);
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    BatchFilterModel ofFirst(first, nullptr);
    ofFirst.setSourceModel(&model);
    BatchFilterModel ofSecond(second, nullptr);
    ofSecond.setSourceModel(&model);
    QAbstractItemModelTester tester(
        &ofFirst, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The expectations below name entries by their position in this table, 0 to 5. Positions 0 and
    // 5 have no batch, 1 to 3 belong to the first and 4 to the second.
    const struct
    {
        Transfer::Status status;
        QUuid batch;
    } entries[] = {
        {Transfer::Status::completed, {}},
        {Transfer::Status::completed, first},
        {Transfer::Status::failed, first},
        // A cancelled file whose engine has not stopped yet.
        {Transfer::Status::transferring, first},
        {Transfer::Status::cancelled, second},
        {Transfer::Status::queued, {}},
    };
    QList<QUuid> ids;
    for (const auto &entry : entries) {
        Transfer transfer = transferWith(entry.status);
        transfer.batchId = entry.batch;
        ids.append(transfer.id);
        manager.enqueue(transfer);
    }
    // Turns table positions into the ids that rowIds() should return, in the given order.
    const auto idsAt = [&ids](std::initializer_list<int> positions) {
        QList<QUuid> picked;
        for (int position : positions)
            picked.append(ids[position]);
        return picked;
    };
    EXPECT_EQ(rowIds(alone), idsAt({0, 5}));
    EXPECT_EQ(rowIds(ofFirst), idsAt({1, 2, 3}));
    EXPECT_EQ(rowIds(ofSecond), idsAt({4}));

    // The panel's clearing leaves the files of batches.
    manager.clearCompleted();
    // Only position 0 goes. Positions 1, 2 and 4 are finished too, but they belong to batches.
    EXPECT_EQ(rowIds(model), idsAt({1, 2, 3, 4, 5}));
    EXPECT_EQ(rowIds(alone), idsAt({5}));

    // Clearing a batch takes its finished files; one still running stays, on its own.
    manager.clearBatches({first});
    EXPECT_EQ(rowIds(model), idsAt({3, 4, 5}));
    // Positions 0 to 2 are gone, so index 0 is now the running file of position 3. Its batch id
    // has been cleared.
    EXPECT_TRUE(manager.transferAt(0).batchId.isNull());
    EXPECT_EQ(rowIds(ofFirst), QList<QUuid>());
    // The id changed on a row that stayed in place, so both filters must judge that row again:
    // ofFirst loses it and alone gains it.
    EXPECT_EQ(rowIds(alone), idsAt({3, 5}));
    EXPECT_EQ(rowIds(ofSecond), idsAt({4}));

    // Files a batch queues later join its list.
    Transfer later = transferWith(Transfer::Status::queued, QStringLiteral("later.txt"));
    // The batch id must be set before enqueue(), which is handed the finished entry.
    later.batchId = second;
    manager.enqueue(later);
    EXPECT_EQ(rowIds(ofSecond), QList<QUuid>({ids[4], later.id}));
    EXPECT_EQ(rowIds(alone), idsAt({3, 5}));
}

} // namespace
