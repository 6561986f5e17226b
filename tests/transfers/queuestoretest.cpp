/*
 * Checks that a QueueStore keeps a TransferManager's queue in a file and restores it into a new
 * manager. The first test brings transfers into different states inside an inner block, whose end
 * destroys store and manager like a program exit, then opens the same file with a new pair,
 * connects, starts every row and compares the files. The parameterised test hands the store
 * contents it cannot accept and expects them kept under another name. A store is always declared
 * after its manager, so it is destroyed first.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "support/ftpserverprocess.h"
#include "support/testfiles.h"
#include "support/throttlingproxy.h"
#include "transfers/queuefile.h"
#include "transfers/queuestore.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using Orvanta::Testing::FtpServerProcess;
using Orvanta::Testing::patterned;
using Orvanta::Testing::readFile;
using Orvanta::Testing::ThrottlingProxy;
using Orvanta::Testing::writeFile;

namespace {

// Runs the event loop until the condition holds, testing it again after each transfersChanged. The
// spy exists before the first test, so no change slips in between. A timeout ends only this
// function, not the calling test, which goes on to its own checks.
void waitUntil(TransferManager &manager, const std::function<bool()> &holds)
{
    QSignalSpy changes(&manager, &TransferManager::transfersChanged);
    while (!holds())
        ASSERT_TRUE(changes.wait(30000)) << "the queue stopped moving";
}

// Looks a row up by id, so callers need not know its position. An unknown id is recorded as a
// failure; the status returned then is only there because the function must return one.
Transfer::Status statusOf(const TransferManager &manager, const QUuid &id)
{
    for (const Transfer &transfer : manager.transfers())
        if (transfer.id == id)
            return transfer.status;
    ADD_FAILURE() << "no transfer " << id.toString().toStdString();
    return Transfer::Status::completed;
}

// Waiting, failed and cancelled transfers come back in the next run as rows that wait for
// their Start, never starting by themselves, not even once connected; the part a failed
// download kept is continued once started.
TEST(QueueStore, TheQueueComesBackAfterARestartAndWaitsForStart)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    ThrottlingProxy proxy(server.host(), server.port());
    QTemporaryDir local;
    const QString queueFile = local.filePath(QStringLiteral("data/queue.json"));
    const QDir remote(server.rootPath());
    const QByteArray big = patterned(6000000, 'b');
    ASSERT_TRUE(writeFile(remote.filePath(QStringLiteral("big.bin")), big));
    ASSERT_TRUE(writeFile(remote.filePath(QStringLiteral("done.bin")), "done"));
    for (const char *name : {"held.bin", "waiting.bin", "cancelled.bin"})
        ASSERT_TRUE(writeFile(local.filePath(QString::fromLatin1(name)), patterned(100000, 'u')));
    const auto transferOf = [&](const QString &name, Transfer::Direction direction) {
        return Transfer(QUrl::fromLocalFile(local.filePath(name)), u'/' + name, direction);
    };
    const Transfer done = transferOf(QStringLiteral("done.bin"), Transfer::Direction::download);
    const Transfer failed = transferOf(QStringLiteral("big.bin"), Transfer::Direction::download);
    const Transfer held = transferOf(QStringLiteral("held.bin"), Transfer::Direction::upload);
    const Transfer waiting = transferOf(QStringLiteral("waiting.bin"), Transfer::Direction::upload);
    const Transfer cancelled
        = transferOf(QStringLiteral("cancelled.bin"), Transfer::Direction::upload);
    // Declared outside the block because the size of the kept part is needed after the restart,
    // for the REST check.
    qint64 kept = 0;
    {
        TransferManager manager;
        // One slot makes the order certain: each transfer has to end before the next begins, and a
        // held one keeps those behind it waiting.
        manager.setTransfersAtOnce(1);
        QueueStore store(manager, queueFile);
        manager.setClient(
            FTPClient::create(proxy.host(), proxy.port(), server.user(), server.password()));
        manager.enqueue(done);
        // The budget of 2000000 bytes is well below the 6000000 of big.bin, so the download breaks
        // off partway and leaves a part on disk.
        proxy.limitData(2000000, ThrottlingProxy::WhenSpent::cut);
        manager.enqueue(failed);
        waitUntil(
            manager, [&] { return statusOf(manager, failed.id) == Transfer::Status::failed; });
        kept = QFileInfo(TransferManager::partialPath(failed)).size();
        ASSERT_GT(kept, 0);
        // One upload held running, one waiting behind it, one cancelled while it waited.
        proxy.limitData(0);
        manager.enqueue(held);
        manager.enqueue(waiting);
        manager.enqueue(cancelled);
        // The held upload occupies the only slot, so this row is cancelled without ever having
        // run.
        manager.cancel(cancelled.id);
        ASSERT_TRUE(proxy.waitUntilSpent());
        ASSERT_EQ(statusOf(manager, held.id), Transfer::Status::transferring);
        // Gives anything still pending in the event loop its turn before the store and the manager
        // are destroyed.
        QCoreApplication::processEvents();
    }
    proxy.unlimit();
    const QByteArray written = readFile(queueFile);
    EXPECT_FALSE(written.contains(server.password().toUtf8())) << "a password in the queue file";
    // Neither the shutdown nor the later transfers may touch the failed download's part, or it
    // could not be continued from this size.
    EXPECT_EQ(QFileInfo(TransferManager::partialPath(failed)).size(), kept);

    TransferManager manager;
    // The rows are read while the store is constructed: they are checked next without the event
    // loop having run.
    QueueStore store(manager, queueFile);
    QList<QUuid> ids;
    for (const Transfer &transfer : manager.transfers()) {
        ids.append(transfer.id);
        EXPECT_TRUE(transfer.canStart()) << transfer.remotePath.toStdString();
    }
    // The queue order survives, and the completed download is missing because finished rows are
    // not restored.
    EXPECT_EQ(ids, (QList<QUuid> {failed.id, held.id, waiting.id, cancelled.id}));
    EXPECT_EQ(statusOf(manager, failed.id), Transfer::Status::failed);
    // This upload was transferring when the first manager went away; it comes back as queued, not
    // as running or failed.
    EXPECT_EQ(statusOf(manager, held.id), Transfer::Status::queued);
    EXPECT_EQ(manager.transferAt(1).statusText(), QStringLiteral("Waiting for Start"));
    EXPECT_EQ(statusOf(manager, cancelled.id), Transfer::Status::cancelled);

    // Started before any connection it waits on, saying where it goes.
    manager.start(waiting.id);
    // Row 2 is the waiting upload. With no client set, start() leaves it startable and only
    // changes its text to name the connection it needs.
    EXPECT_TRUE(manager.transferAt(2).canStart());
    EXPECT_EQ(manager.transferAt(2).statusText(),
        QStringLiteral("Connect to %1@%2:%3 to start it")
            .arg(server.user(), proxy.host())
            .arg(proxy.port()));
    manager.setClient(
        FTPClient::create(proxy.host(), proxy.port(), server.user(), server.password()));
    QCoreApplication::processEvents();
    // Held and waiting are the two counted; failed and cancelled rows are not active.
    EXPECT_EQ(manager.activeCount(), 2) << "the two waiting rows, neither running";
    for (const Transfer &transfer : manager.transfers())
        EXPECT_NE(transfer.status, Transfer::Status::transferring);

    // Takes in the failed and the cancelled row as well, since all four must be completed below.
    manager.startAll();
    EXPECT_FALSE(manager.hasTransfersToStart());
    waitUntil(manager, [&] { return manager.activeCount() == 0; });
    for (const Transfer &transfer : manager.transfers())
        EXPECT_EQ(transfer.status, Transfer::Status::completed)
            << transfer.remotePath.toStdString() << ": "
            << transfer.error.value_or(QString()).toStdString();
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("big.bin"))), big);
    // Shows that the download continued rather than began again: had 1900000 bytes been kept, the
    // server must have been sent "REST 1900000".
    EXPECT_TRUE(proxy.commands().contains("REST " + QByteArray::number(kept)));
    EXPECT_EQ(readFile(remote.filePath(QStringLiteral("held.bin"))), patterned(100000, 'u'));
    // Nothing is left to keep.
    QCoreApplication::processEvents();
    const std::optional<QList<SavedTransfer>> after = decodeQueueFile(readFile(queueFile));
    // An unreadable file decodes to nothing, a readable one without rows to an empty list; only
    // the latter is right here.
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->isEmpty());
}

struct DamagedCase
{
    const char *name;
    QByteArray contents;
};

class DamagedQueueFile : public testing::TestWithParam<DamagedCase>
{
};

TEST_P(DamagedQueueFile, IsSetAsideAndTheQueueStartsEmpty)
{
    QTemporaryDir dir;
    const QString queueFile = dir.filePath(QStringLiteral("queue.json"));
    ASSERT_TRUE(writeFile(queueFile, GetParam().contents));
    TransferManager manager;
    // Constructing the store is the whole action under test; the file is moved aside before the
    // constructor returns.
    QueueStore store(manager, queueFile);
    EXPECT_EQ(manager.count(), 0);
    // The end of the new name varies, hence the pattern. Exactly one match is required, and its
    // bytes must be unchanged so that nothing of the user's queue is lost.
    const QStringList aside
        = QDir(dir.path()).entryList({QStringLiteral("queue.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(dir.filePath(aside.first())), GetParam().contents);
    EXPECT_FALSE(QFile::exists(queueFile));
}

// The damage goes from broken JSON, through valid JSON with an array at the top, to single bad
// values: an id that is no UUID, and a local path "a" that is not absolute. One bad row is enough
// to set the whole file aside.
INSTANTIATE_TEST_SUITE_P(Table, DamagedQueueFile,
    testing::Values(DamagedCase {"NotJson", "{\"transfers\": [tru"},
        DamagedCase {"NotAnObject", "[]"},
        DamagedCase {"BadMember",
            R"({"transfers": [{"id": "not an id", "direction": "download", "status": "failed",
                "localPath": "/tmp/a", "remotePath": "/a", "error": null,
                "continuesDestination": false, "remotePartLeft": false, "siteName": "",
                "protocol": "ftp", "host": "h", "port": 21, "username": "u",
                "security": "plain"}]})"},
        DamagedCase {"RelativeLocalPath",
            R"({"transfers": [{"id": "6F1A2B3C-0000-4000-8000-000000000001",
                "direction": "download", "status": "failed", "localPath": "a",
                "remotePath": "/a", "error": null, "continuesDestination": false,
                "remotePartLeft": false, "siteName": "", "protocol": "ftp", "host": "h",
                "port": 21, "username": "u", "security": "plain"}]})"}),
    [](const testing::TestParamInfo<DamagedCase> &info) { return std::string(info.param.name); });

} // namespace
