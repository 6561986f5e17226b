/*
 * Runs the transfer queue against a real FTP server, a throttling proxy and a scripted peer, and
 * checks the entries, the files on disk and the commands sent. The base fixture records a snapshot
 * at every transferChanged signal, so tests can examine the whole history of an entry and not only
 * its end. The derived fixture sends the traffic through a proxy that stops after a set number of
 * bytes, which makes it possible to cancel, cut or destroy a transfer while it is surely running.
 * Signals arrive through the event loop, so tests wait on them and check the state again after
 * each one. The table at the end needs no server, because its manager has no client.
 */
#include <cerrno>
#include <cstring>
#include <memory>

#include <QCoroFuture>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "remote/engine/ioqueue.h"
#include "support/ftpscriptedclient.h"
#include "support/ftpserverprocess.h"
#include "support/scriptedftppeer.h"
#include "support/testfiles.h"
#include "support/throttlingproxy.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using Orvanta::Testing::FtpServerProcess;
using Orvanta::Testing::patterned;
using Orvanta::Testing::readFile;
using Orvanta::Testing::writeFile;

namespace {

bool isFinished(const Transfer &transfer)
{
    return transfer.isFinished();
}

/// What one entry looked like at each of its change notifications.
struct Snapshot
{
    Transfer::Status status;
    qint64 bytes;
    // Empty until the first total has been applied, which is later than the first byte count.
    std::optional<qint64> total;
};

// Owns the server, a folder for local files and the manager. The history is keyed by transfer id,
// so it stays correct when indexes shift, and a retry adds to the same list.
class TransferManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        ASSERT_TRUE(m_local.isValid());
        m_client = FTPClient::create(
            m_server.host(), m_server.port(), m_server.user(), m_server.password());
        // Connected before a test queues anything, so the recorded history begins with the first
        // change of each entry.
        QObject::connect(&m_manager, &TransferManager::transferChanged, &m_manager,
            [this](int index) { recordChange(index); });
    }

    QString localPath(const QString &name) const { return m_local.filePath(name); }
    QString remoteFile(const QString &name) const
    {
        return QDir(m_server.rootPath()).filePath(name);
    }

    Transfer uploadOf(const QString &name, qint64 size, char seed)
    {
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        // The seed sets the content, so files that were swapped or mixed up would not compare
        // equal.
        EXPECT_TRUE(writeFile(localPath(name), patterned(size, seed)));
        return Transfer(
            QUrl::fromLocalFile(localPath(name)), u'/' + name, Transfer::Direction::upload);
    }

    // Creates no file on either side; a test writes the remote one itself or leaves it out to
    // provoke an error.
    Transfer downloadOf(const QString &name)
    {
        return Transfer(
            QUrl::fromLocalFile(localPath(name)), u'/' + name, Transfer::Direction::download);
    }

    /// Waits on the manager's own notifications until every entry has finished.
    void waitUntilAllFinished()
    {
        QSignalSpy changes(&m_manager, &TransferManager::transfersChanged);
        const auto allFinished = [this] {
            const QList<Transfer> transfers = m_manager.transfers();
            return std::all_of(transfers.begin(), transfers.end(), isFinished);
        };
        // The state is checked before each wait, so a queue that has already finished returns at
        // once. The limit of 60 seconds applies to each gap between changes. A failed ASSERT
        // leaves only this helper, and the test goes on to its own checks.
        while (!allFinished())
            ASSERT_TRUE(changes.wait(60000)) << "the queue stopped moving";
    }

    void recordChange(int index)
    {
        const Transfer &changed = m_manager.transferAt(index);
        m_history[changed.id].append(
            {changed.status, changed.bytesTransferred, changed.totalBytes});
        int running = 0;
        // Counts over the whole queue at every change, so even a brief overlap of two running
        // transfers raises the maximum.
        for (const Transfer &transfer : m_manager.transfers())
            running += transfer.status == Transfer::Status::transferring ? 1 : 0;
        m_mostRunningAtOnce = std::max(m_mostRunningAtOnce, running);
        // Notes an id when it differs from the last one noted, so the many reports of one transfer
        // add a single entry. This gives the order of starting only while one transfer runs at a
        // time; side by side, A, B, A would be noted three times.
        if (changed.status == Transfer::Status::transferring
            && (m_started.isEmpty() || m_started.last() != changed.id))
            m_started.append(changed.id);
    }

    // The first member is created first and destroyed last, so the server outlives the client and
    // the manager.
    FtpServerProcess m_server {FtpServerProcess::Kind::pyftpdlib};
    QTemporaryDir m_local;
    std::shared_ptr<FTPClient> m_client;
    TransferManager m_manager;
    QHash<QUuid, QList<Snapshot>> m_history;
    QList<QUuid> m_started;
    int m_mostRunningAtOnce = 0;
};

TEST_F(TransferManagerTest, TransfersQueuedTogetherRunOneAtATimeInOrderWithEveryReport)
{
    // Without this limit transfers may run side by side, and neither the order of starting nor the
    // report of a single running entry would be fixed.
    m_manager.setTransfersAtOnce(1);
    constexpr qint64 downloadSize = 300000;
    ASSERT_TRUE(writeFile(remoteFile(QStringLiteral("remote.bin")), patterned(downloadSize, 'r')));
    // The sizes cover a partial last piece, exactly one piece and a few pieces: 7, 1 and 3 reports
    // at 32768 bytes each.
    const qint64 uploadSizes[] = {200000, 32768, 70000};
    QList<Transfer> queued;
    for (int i = 0; i < 3; ++i)
        queued.append(uploadOf(QStringLiteral("up%1.bin").arg(i), uploadSizes[i], char('a' + i)));
    queued.append(downloadOf(QStringLiteral("remote.bin")));

    // Set before queueing, so the first enqueue() can start its transfer at once. The checks below
    // run before any events are processed and therefore see the others still waiting.
    m_manager.setClient(m_client);
    for (const Transfer &transfer : queued)
        m_manager.enqueue(transfer);
    // Only the first is handed to the client; the others wait their turn.
    ASSERT_EQ(m_manager.transfers().size(), 4);
    EXPECT_EQ(m_manager.transferAt(0).status, Transfer::Status::transferring);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(m_manager.transferAt(i).status, Transfer::Status::queued);

    waitUntilAllFinished();

    EXPECT_EQ(m_mostRunningAtOnce, 1);
    QList<QUuid> enqueued;
    for (const Transfer &transfer : queued)
        enqueued.append(transfer.id);
    EXPECT_EQ(m_started, enqueued);

    for (int i = 0; i < 3; ++i) {
        const Transfer &done = m_manager.transferAt(i);
        EXPECT_EQ(done.status, Transfer::Status::completed)
            << done.error.value_or(QString()).toStdString();
        EXPECT_EQ(readFile(remoteFile(QStringLiteral("up%1.bin").arg(i))),
            patterned(uploadSizes[i], char('a' + i)));
        // One report per 32768-byte piece, each applied as two changes (bytes, then
        // total), between the start and the end.
        const qint64 reports = (uploadSizes[i] + 32767) / 32768;
        const QList<Snapshot> &history = m_history[done.id];
        // The two extra entries are the start and the completion. For 200000 bytes that makes 2 *
        // 7 + 2 = 16 snapshots, for 32768 bytes 4 and for 70000 bytes 8.
        ASSERT_EQ(history.size(), 2 * reports + 2) << "upload " << i;
        EXPECT_EQ(history.first().status, Transfer::Status::transferring);
        for (qint64 r = 0; r < reports; ++r) {
            // The last piece may be short: 70000 bytes are reported as 32768, 65536 and 70000.
            const qint64 expectedBytes = std::min((r + 1) * 32768, uploadSizes[i]);
            // Index 0 is the start, so report r occupies 1 + 2r and 2 + 2r. With three reports the
            // last pair is at 5 and 6, and the completion at 7.
            const Snapshot &bytesApplied = history[1 + 2 * r];
            const Snapshot &totalApplied = history[2 + 2 * r];
            EXPECT_EQ(bytesApplied.bytes, expectedBytes);
            // The bytes are applied before the total, so only the very first byte change still
            // shows no total.
            EXPECT_EQ(
                bytesApplied.total, r == 0 ? std::nullopt : std::optional<qint64>(uploadSizes[i]));
            EXPECT_EQ(totalApplied.bytes, expectedBytes);
            EXPECT_EQ(totalApplied.total, uploadSizes[i]);
        }
        EXPECT_EQ(history.last().status, Transfer::Status::completed);
        EXPECT_EQ(done.bytesTransferred, uploadSizes[i]);
        EXPECT_EQ(done.totalBytes, uploadSizes[i]);
        EXPECT_EQ(done.progress(), 1.0);
    }

    const Transfer &download = m_manager.transferAt(3);
    EXPECT_EQ(download.status, Transfer::Status::completed)
        << download.error.value_or(QString()).toStdString();
    EXPECT_EQ(readFile(localPath(QStringLiteral("remote.bin"))), patterned(downloadSize, 'r'));
    EXPECT_EQ(download.bytesTransferred, downloadSize);
    EXPECT_EQ(download.totalBytes, downloadSize);
    const QList<Snapshot> &history = m_history[download.id];
    ASSERT_GE(history.size(), 4);
    // The size of a download's pieces is not fixed, so only the shape is checked: start, pairs of
    // changes, completion. That is always an even number of snapshots.
    ASSERT_EQ(history.size() % 2, 0);
    // Steps from pair to pair and stops before the completion. With 8 snapshots, c takes the
    // values 1, 3 and 5.
    for (qsizetype c = 1; c + 1 < history.size(); c += 2) {
        EXPECT_EQ(history[c + 1].bytes, history[c].bytes);
        EXPECT_EQ(history[c + 1].total, downloadSize);
        // The first pair has only the start before it; from the second on, each report must count
        // more bytes than the one before.
        if (c > 1) {
            EXPECT_GT(history[c].bytes, history[c - 1].bytes);
        }
    }
}

TEST_F(TransferManagerTest, NoReportOfALargeUploadIsDroppedOrMerged)
{
    // 33554437 bytes: 1024 full pieces and a last one of 5 bytes.
    constexpr qint64 size = 1024 * 32768 + 5; // 1025 pieces
    const Transfer large = uploadOf(QStringLiteral("large.bin"), size, 'L');
    m_manager.setClient(m_client);
    m_manager.enqueue(large);
    waitUntilAllFinished();

    ASSERT_EQ(m_manager.transferAt(0).status, Transfer::Status::completed);
    const QList<Snapshot> &history = m_history[large.id];
    ASSERT_EQ(history.size(), 2 * 1025 + 2);
    // ASSERT stops at the first wrong report instead of printing up to a thousand failures. For r
    // = 1024 the product exceeds the file, and min() gives its real size.
    for (qsizetype r = 0; r < 1025; ++r) {
        ASSERT_EQ(history[1 + 2 * r].bytes, std::min((r + 1) * 32768, size)) << "report " << r;
        ASSERT_EQ(history[2 + 2 * r].total, size) << "report " << r;
    }
}

TEST_F(TransferManagerTest, AFailingTransferEndsFailedWithTheServersReplyAndTheNextRuns)
{
    // No such file is created on the server, so its refusal is what ends this transfer.
    const Transfer missing = downloadOf(QStringLiteral("missing.bin"));
    const Transfer next = uploadOf(QStringLiteral("next.bin"), 1000, 'n');
    m_manager.setClient(m_client);
    m_manager.enqueue(missing);
    m_manager.enqueue(next);

    waitUntilAllFinished();

    const Transfer &failed = m_manager.transferAt(0);
    EXPECT_EQ(failed.status, Transfer::Status::failed);
    // Must be an ASSERT, because the next check dereferences the optional.
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_TRUE(failed.error->startsWith(QStringLiteral("Server error: 550")))
        << failed.error->toStdString();
    EXPECT_EQ(m_manager.transferAt(1).status, Transfer::Status::completed);
    EXPECT_EQ(readFile(remoteFile(QStringLiteral("next.bin"))), patterned(1000, 'n'));
}

TEST_F(TransferManagerTest, ALocalReadFailureIsReportedAndTheQueueMovesOn)
{
    // A directory where the file to upload should be: it opens, but reading it fails.
    ASSERT_TRUE(QDir(m_local.path()).mkdir(QStringLiteral("folder")));
    const Transfer unreadable(QUrl::fromLocalFile(localPath(QStringLiteral("folder"))),
        QStringLiteral("/folder.bin"), Transfer::Direction::upload);
    const Transfer next = uploadOf(QStringLiteral("after.bin"), 10, 'x');
    m_manager.setClient(m_client);
    m_manager.enqueue(unreadable);
    m_manager.enqueue(next);

    waitUntilAllFinished();

    const Transfer &failed = m_manager.transferAt(0);
    EXPECT_EQ(failed.status, Transfer::Status::failed);
    ASSERT_TRUE(failed.error.has_value());
    // The system's own words for the failure reach the entry.
    EXPECT_TRUE(failed.error->contains(QString::fromLocal8Bit(std::strerror(EISDIR))))
        << failed.error->toStdString();
    EXPECT_EQ(m_manager.transferAt(1).status, Transfer::Status::completed);
}

TEST_F(TransferManagerTest, ACancelledQueuedTransferNeverRuns)
{
    const Transfer running = uploadOf(QStringLiteral("first.bin"), 100000, 'f');
    const Transfer cancelled = uploadOf(QStringLiteral("cancelled.bin"), 1000, 'c');
    const Transfer last = uploadOf(QStringLiteral("last.bin"), 1000, 'l');
    // Keeps the second entry queued behind the first. With more slots it could already be running
    // when it is cancelled.
    m_manager.setTransfersAtOnce(1);
    m_manager.setClient(m_client);
    m_manager.enqueue(running);
    m_manager.enqueue(cancelled);
    m_manager.enqueue(last);
    // No events are processed since the enqueue, so the first upload cannot have finished and
    // handed on its turn.
    m_manager.cancel(cancelled);

    EXPECT_EQ(m_manager.transferAt(1).status, Transfer::Status::cancelled);
    EXPECT_EQ(m_manager.transferAt(1).statusText(), QStringLiteral("Cancelled"));
    EXPECT_FALSE(m_manager.transferAt(1).error);
    // A cancelled entry counts as finished, so it does not hold up this wait.
    waitUntilAllFinished();

    EXPECT_EQ(m_manager.transferAt(0).status, Transfer::Status::completed);
    EXPECT_EQ(m_manager.transferAt(2).status, Transfer::Status::completed);
    EXPECT_EQ(m_manager.transferAt(1).status, Transfer::Status::cancelled);
    // The status alone would not show a short run before the end; the record of started ids and
    // the missing remote file do.
    EXPECT_FALSE(m_started.contains(cancelled.id));
    EXPECT_FALSE(QFile::exists(remoteFile(QStringLiteral("cancelled.bin"))));
    EXPECT_TRUE(QFile::exists(remoteFile(QStringLiteral("last.bin"))));
}

TEST_F(TransferManagerTest, ATransferEnqueuedWithoutAClientWaitsForTheNextOne)
{
    const Transfer waiting = uploadOf(QStringLiteral("waiting.bin"), 5000, 'w');
    m_manager.enqueue(waiting);
    // Gives a start that was merely posted to the event loop the chance to happen, so that the
    // check below would notice it.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_manager.transferAt(0).status, Transfer::Status::queued);

    m_manager.setClient(m_client);
    waitUntilAllFinished();

    EXPECT_EQ(m_manager.transferAt(0).status, Transfer::Status::completed);
    EXPECT_EQ(readFile(remoteFile(QStringLiteral("waiting.bin"))), patterned(5000, 'w'));
}

/// A transfer caught running: the proxy lets @p budget bytes through, then holds it.
class RunningTransferTest : public TransferManagerTest
{
protected:
    // The base SetUp comes first because it checks the server and connects the recording. The
    // direct client it created is then not used by the manager: the proxy's address with the
    // server's login takes its place.
    void SetUp() override
    {
        TransferManagerTest::SetUp();
        m_proxyClient = FTPClient::create(
            m_proxy.host(), m_proxy.port(), m_server.user(), m_server.password());
        m_manager.setClient(m_proxyClient);
    }

    /// Waits until the entry has moved bytes and the proxy holds it.
    void waitUntilHeld(qsizetype index)
    {
        // The proxy can be spent before the manager has heard of any byte, because reports arrive
        // through the event loop. The loop below waits for the first of them.
        ASSERT_TRUE(m_proxy.waitUntilSpent());
        QSignalSpy changes(&m_manager, &TransferManager::transferChanged);
        while (m_manager.transferAt(index).bytesTransferred == 0)
            ASSERT_TRUE(changes.wait(20000));
    }

    // Watches a single entry, for tests in which the rest of the queue does not matter or cannot
    // move yet.
    void waitUntilFinished(qsizetype index)
    {
        QSignalSpy changes(&m_manager, &TransferManager::transfersChanged);
        while (!m_manager.transferAt(index).isFinished())
            ASSERT_TRUE(changes.wait(20000)) << "the transfer did not end";
    }

    // Base class members are created first, so the server's host and port are known here. The
    // proxy is also destroyed before the server.
    Orvanta::Testing::ThrottlingProxy m_proxy {m_server.host(), m_server.port()};
    std::shared_ptr<FTPClient> m_proxyClient;
};

TEST_F(RunningTransferTest, ReportsArrivingAfterTheManagerIsGoneAreDropped)
{
    ASSERT_TRUE(writeFile(remoteFile(QStringLiteral("long.bin")), patterned(2000000, 'L')));
    // A manager of its own, because the fixture's one cannot be destroyed in the middle of a test.
    auto manager = std::make_unique<TransferManager>();
    manager->setClient(m_proxyClient);
    // Held, so that the download is still running when its manager goes: one that ends
    // first has a whole file to keep.
    m_proxy.limitData(500000);
    manager->enqueue(downloadOf(QStringLiteral("long.bin")));
    ASSERT_TRUE(m_proxy.waitUntilSpent());
    {
        // The inner block ends the spy's life before the manager it watches is destroyed.
        QSignalSpy changes(manager.get(), &TransferManager::transferChanged);
        while (manager->transferAt(0).bytesTransferred == 0)
            ASSERT_TRUE(changes.wait(60000));
    }
    manager.reset();

    // A manager that goes (the application quitting) stops its transfer and leaves no
    // part behind; the last reports find nobody.
    ASSERT_TRUE(Private::waitForIoQueues(60000));
    // Delivers whatever was still posted to this thread. A report that reached for the destroyed
    // manager would do so here.
    QCoreApplication::processEvents();
    // Hidden files are listed too, so a partial file with a leading dot would be found. An empty
    // list also rules out a truncated long.bin.
    EXPECT_EQ(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(RunningTransferTest, CancelledDownloadStopsAndLeavesTheDestinationAsItWas)
{
    ASSERT_TRUE(writeFile(remoteFile(QStringLiteral("big.bin")), patterned(4000000, 'b')));
    // An older file at the destination, so the test can tell "left alone" from "removed" and from
    // "overwritten".
    ASSERT_TRUE(writeFile(localPath(QStringLiteral("big.bin")), "precious"));
    const Transfer download = downloadOf(QStringLiteral("big.bin"));
    const Transfer next = uploadOf(QStringLiteral("next.bin"), 1000, 'n');
    // An eighth of the file, so the download cannot finish before it is cancelled.
    m_proxy.limitData(500000);
    m_manager.enqueue(download);
    waitUntilHeld(0);
    EXPECT_EQ(m_manager.transferAt(0).status, Transfer::Status::transferring);
    EXPECT_TRUE(m_manager.transferAt(0).canCancel());

    m_manager.cancel(download);
    // A running transfer does not end inside cancel(); its status changes once the transfer has
    // stopped, so the test has to wait.
    waitUntilFinished(0);
    // Queued only once the proxy lets data through: a held relay ends when the uploader
    // half-closes, which would hand the server an empty file.
    m_proxy.unlimit();
    m_manager.enqueue(next);
    waitUntilAllFinished();

    const Transfer &cancelled = m_manager.transferAt(0);
    EXPECT_EQ(cancelled.status, Transfer::Status::cancelled);
    EXPECT_EQ(cancelled.statusText(), QStringLiteral("Cancelled"));
    EXPECT_FALSE(cancelled.remotePartLeft);
    // The received bytes go to partialPath(), so the destination keeps its content unless the
    // download completes.
    EXPECT_EQ(readFile(localPath(QStringLiteral("big.bin"))), QByteArray("precious"));
    EXPECT_FALSE(QFile::exists(TransferManager::partialPath(cancelled)));
    // The connection carried on with the next transfer.
    EXPECT_EQ(m_manager.transferAt(1).status, Transfer::Status::completed)
        << m_manager.transferAt(1).statusText().toStdString();
    EXPECT_EQ(readFile(remoteFile(QStringLiteral("next.bin"))), patterned(1000, 'n'));
}

TEST_F(RunningTransferTest, CancelledUploadSaysTheServerKeepsThePartAndCanRemoveIt)
{
    const Transfer upload = uploadOf(QStringLiteral("up.bin"), 4000000, 'u');
    m_proxy.limitData(300000);
    m_manager.enqueue(upload);
    waitUntilHeld(0);
    m_manager.cancel(upload);
    // The budget is lifted only after this, so the upload cannot run on to its end in the
    // meantime.
    waitUntilFinished(0);
    m_proxy.unlimit();

    EXPECT_EQ(m_manager.transferAt(0).status, Transfer::Status::cancelled);
    EXPECT_TRUE(m_manager.transferAt(0).remotePartLeft);
    EXPECT_EQ(m_manager.transferAt(0).statusText(),
        QStringLiteral("Cancelled; the server keeps the part sent"));
    // The part must be there first, or its absence after the removal would prove nothing.
    ASSERT_TRUE(QFile::exists(remoteFile(QStringLiteral("up.bin"))));

    // Runs the event loop until the coroutine has finished, so the disk and the entry can be
    // checked right after it.
    QCoro::waitFor(m_manager.removeRemotePart(upload.id));
    EXPECT_FALSE(QFile::exists(remoteFile(QStringLiteral("up.bin"))));
    EXPECT_FALSE(m_manager.transferAt(0).remotePartLeft);
    EXPECT_EQ(m_manager.transferAt(0).statusText(), QStringLiteral("Cancelled"));
}

TEST_F(RunningTransferTest, AFailedDownloadIsRetriedUnderItsIdAndResumesWhereItStopped)
{
    const QByteArray bytes = patterned(12000000, 'd');
    ASSERT_TRUE(writeFile(remoteFile(QStringLiteral("big.bin")), bytes));
    const Transfer download = downloadOf(QStringLiteral("big.bin"));
    // Cutting the connection makes the transfer fail; merely holding it, as the other tests do,
    // would leave it running. A quarter of the file may pass.
    m_proxy.limitData(3000000, Orvanta::Testing::ThrottlingProxy::WhenSpent::cut);
    m_manager.enqueue(download);
    waitUntilFinished(0);

    // A copy of the failed state, since the retry changes the entry. It is used again at the end
    // to find the partial file's path.
    const Transfer failed = m_manager.transferAt(0);
    ASSERT_EQ(failed.status, Transfer::Status::failed);
    ASSERT_TRUE(failed.error);
    EXPECT_TRUE(failed.statusText().startsWith(QStringLiteral("Failed: ")))
        << failed.statusText().toStdString();
    EXPECT_TRUE(failed.canRetry());
    // Measured before the retry, because the file grows afterwards. A missing file gives size 0
    // and fails the next check.
    const qint64 kept = QFileInfo(TransferManager::partialPath(failed)).size();
    EXPECT_GT(kept, 0);
    EXPECT_FALSE(QFile::exists(localPath(QStringLiteral("big.bin"))));

    m_proxy.unlimit();
    // The retry reuses the entry in place: same index, same id, and a status other than failed as
    // soon as the call returns.
    m_manager.retry(download.id);
    EXPECT_EQ(m_manager.transferAt(0).id, download.id);
    EXPECT_NE(m_manager.transferAt(0).status, Transfer::Status::failed);
    waitUntilFinished(0);

    EXPECT_EQ(m_manager.transferAt(0).status, Transfer::Status::completed)
        << m_manager.transferAt(0).statusText().toStdString();
    EXPECT_EQ(readFile(localPath(QStringLiteral("big.bin"))), bytes);
    EXPECT_FALSE(QFile::exists(TransferManager::partialPath(failed)));
    // REST carries the offset at which the server should resume. It must equal the size of the
    // partial file, or the joined file would have a gap or a repeated stretch.
    EXPECT_TRUE(m_proxy.commands().contains("REST " + QByteArray::number(kept)));
    // Only the retried attempt's own bytes count towards its speed, and the first report
    // already counts the bytes kept.
    EXPECT_GT(m_history[download.id][m_history[download.id].size() - 3].bytes, kept);
}

TEST_F(RunningTransferTest, ACancelledUploadIsRetriedFromTheStart)
{
    const Transfer upload = uploadOf(QStringLiteral("up.bin"), 2000000, 'u');
    m_proxy.limitData(300000);
    m_manager.enqueue(upload);
    waitUntilHeld(0);
    m_manager.cancel(upload);
    waitUntilFinished(0);
    m_proxy.unlimit();

    // The server still holds the part of the first attempt. Comparing the whole content below
    // shows that the new attempt replaced it and did not append to it.
    m_manager.retry(upload.id);
    waitUntilFinished(0);
    EXPECT_EQ(m_manager.transferAt(0).status, Transfer::Status::completed);
    EXPECT_EQ(readFile(remoteFile(QStringLiteral("up.bin"))), patterned(2000000, 'u'));
    // The flag belonged to the cancelled attempt and must not outlive a completed one.
    EXPECT_FALSE(m_manager.transferAt(0).remotePartLeft);
}

TEST_F(RunningTransferTest, ARunningRowTellsHowFarItIsAndWhatIsLeft)
{
    ASSERT_TRUE(writeFile(remoteFile(QStringLiteral("big.bin")), patterned(4000000, 'b')));
    m_proxy.limitData(1000000);
    m_manager.enqueue(downloadOf(QStringLiteral("big.bin")));
    waitUntilHeld(0);
    // No events are processed between this copy and the checks below, so the manager's figures
    // belong to the same moment.
    const Transfer running = m_manager.transferAt(0);
    // Integer division rounds down, as the row is expected to do. If 983040 bytes had arrived, the
    // text would begin with "24%" and bytesLeft() would be 3016960.
    const qint64 percent = running.bytesTransferred * 100 / 4000000;
    EXPECT_TRUE(running.statusText().startsWith(QStringLiteral("%1%").arg(percent)))
        << running.statusText().toStdString();
    EXPECT_EQ(m_manager.activeCount(), 1);
    EXPECT_EQ(m_manager.bytesLeft(), 4000000 - running.bytesTransferred);
    m_proxy.unlimit();
    waitUntilAllFinished();
    EXPECT_EQ(m_manager.transferAt(0).statusText(), QStringLiteral("Completed"));
    EXPECT_EQ(m_manager.activeCount(), 0);
    EXPECT_EQ(m_manager.bytesLeft(), 0);
}

TEST_F(TransferManagerTest, UploadsIntoOneFolderAreAnnouncedOncePerBatch)
{
    // The folder must exist beforehand for the uploads into it to succeed.
    ASSERT_TRUE(QDir(m_server.rootPath()).mkdir(QStringLiteral("pub")));
    QList<QString> announced;
    QObject::connect(&m_manager, &TransferManager::uploadsFinished, &m_manager,
        [&](const FTPClient::Configuration &server, const QString &directory) {
            // The signal also names the server, so a listener can tell whether the folder is one
            // it is showing.
            EXPECT_EQ(server.port, m_server.port());
            announced.append(directory);
        });
    m_manager.setClient(m_client);
    for (int i = 0; i < 3; ++i) {
        Transfer upload = uploadOf(QStringLiteral("p%1.bin").arg(i), 1000, 'p');
        // uploadOf() aims at the root folder; only the remote path is changed, and the local file
        // stays where it was written.
        upload.remotePath = QStringLiteral("/pub/p%1.bin").arg(i);
        m_manager.enqueue(upload);
    }
    m_manager.enqueue(uploadOf(QStringLiteral("root.bin"), 1000, 'r'));
    waitUntilAllFinished();
    // Transfers run side by side, so the folders may finish in either order.
    std::sort(announced.begin(), announced.end());
    // Four uploads give two announcements: one for the three files in /pub and one for the single
    // file in the root.
    EXPECT_EQ(announced, (QList<QString> {QStringLiteral("/"), QStringLiteral("/pub")}));
}

TEST(TransferManagerConnectionTest, TransfersUseAConnectionOfTheirOwnClosedWhenIdle)
{
    // The script fixes the order of the conversation: login, passive mode, one stored file. From
    // then on serveUntilClosed() deals with the remaining commands until the client leaves.
    Orvanta::Testing::ScriptedFtpPeer peer([](Orvanta::Testing::ScriptedFtpConnection &conn) {
        conn.login();
        conn.answer(conn.openPassive());
        conn.answer("150 Go ahead");
        if (conn.acceptData()) {
            conn.receiveData();
            conn.closeData();
        }
        conn.reply("226 Stored");
        conn.serveUntilClosed();
    });
    QTemporaryDir local;
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("a.txt")), "abc"));
    const auto session = Orvanta::Testing::clientOf(peer);
    TransferManager manager;
    // With no idle time allowed, the connection closes as soon as the queue is empty, and the test
    // need not wait for a real timeout.
    manager.setIdleTimeout(std::chrono::milliseconds(0));
    manager.setClient(session);
    manager.enqueue(Transfer(QUrl::fromLocalFile(local.filePath(QStringLiteral("a.txt"))),
        QStringLiteral("/a.txt"), Transfer::Direction::upload));
    // Once idle the connection says goodbye by itself; the session's client never
    // connected at all.
    const QDeadlineTimer deadline(20000);
    // Events must be processed here because the manager works on this thread's event loop. The
    // deadline keeps a missing QUIT from hanging the test.
    while (!peer.commands(0).contains("QUIT") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(peer.waitForHandled(1));
    EXPECT_EQ(manager.transferAt(0).status, Transfer::Status::completed);
    // A server without FEAT cannot set the time: the upload stands, and its row says so.
    EXPECT_EQ(manager.transferAt(0).statusText(),
        QStringLiteral("Completed, but its modification time was not kept: the server cannot "
                       "set modification times"));
    // The one connection is the manager's own; a connection made by the session's client would
    // raise the count to 2.
    EXPECT_EQ(peer.connectionCount(), 1);
    // FEAT comes after STOR: the server is asked for its features only once the file is stored. No
    // command to set the time follows.
    EXPECT_EQ(
        peer.commands(0), Orvanta::Testing::afterLogin({"PASV", "STOR /a.txt", "FEAT", "QUIT"}));
}

struct ClearCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    QList<Transfer::Status> before;
    QList<int> remaining; // positions in `before` that stay, in order
};

class ClearCompletedTest : public testing::TestWithParam<ClearCase>
{
};

TEST_P(ClearCompletedTest, RemovesFinishedEntriesAndKeepsTheRestInOrder)
{
    // No client: nothing runs, so the statuses stay as enqueued.
    TransferManager manager;
    // All entries share the same paths, so only the id tells them apart.
    QList<QUuid> ids;
    for (Transfer::Status status : GetParam().before) {
        const Transfer transfer(QUrl::fromLocalFile(QStringLiteral("/tmp/f")), QStringLiteral("/f"),
            Transfer::Direction::upload, status);
        ids.append(transfer.id);
        manager.enqueue(transfer);
    }
    // The spies are created after the queue has been filled, so they count only what the clearing
    // itself emits.
    QSignalSpy changed(&manager, &TransferManager::transfersChanged);
    QSignalSpy removed(&manager, &TransferManager::transfersRemoved);

    manager.clearCompleted();

    QList<QUuid> expected;
    for (int position : GetParam().remaining)
        expected.append(ids[position]);
    QList<QUuid> actual;
    for (const Transfer &transfer : manager.transfers())
        actual.append(transfer.id);
    EXPECT_EQ(actual, expected);
    // One signal of each kind for the whole clearing, however the removed entries are spread:
    // "Mixed" loses positions 0 and 2, which are not adjacent. If nothing was removed, nothing may
    // be emitted.
    const int notifications = expected.size() == ids.size() ? 0 : 1;
    EXPECT_EQ(changed.count(), notifications);
    EXPECT_EQ(removed.count(), notifications);
}

using S = Transfer::Status;
// Completed, failed and cancelled entries go; queued and transferring ones stay. "NothingFinished"
// and "Empty" are the two cases that must stay silent.
INSTANTIATE_TEST_SUITE_P(Table, ClearCompletedTest,
    testing::Values(
        ClearCase {"Mixed", {S::completed, S::queued, S::failed, S::transferring}, {1, 3}},
        ClearCase {"NothingFinished", {S::queued, S::transferring, S::queued}, {0, 1, 2}},
        ClearCase {"AllFinished", {S::failed, S::completed, S::cancelled}, {}},
        ClearCase {"Empty", {}, {}}),
    [](const testing::TestParamInfo<ClearCase> &info) { return std::string(info.param.name); });

} // namespace
