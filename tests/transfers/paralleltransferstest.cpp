/*
 * Drives a TransferManager against an FTP server process through a throttling proxy, and checks
 * how many transfers run side by side, in what order they start and what ends up on disk. Both
 * tests hold the proxy's data back before queuing anything, wait on transfersChanged until the
 * wanted transfers are running, then lift the hold and let the queue drain. Meanwhile a
 * transferChanged handler records the highest number seen running at once. The table at the end
 * supplies the servers and limits for the first test; the second sends two downloads to one local
 * file.
 */
#include <algorithm>
#include <memory>
#include <optional>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "support/ftpserverprocess.h"
#include "support/testfiles.h"
#include "support/throttlingproxy.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using Orvanta::Testing::FtpServerProcess;
using Orvanta::Testing::patterned;
using Orvanta::Testing::readFile;
using Orvanta::Testing::ThrottlingProxy;
using Orvanta::Testing::writeFile;

namespace {

struct ParallelCase
{
    // Becomes the suffix of the generated test's name, so it must be unique in the table and made
    // of letters, digits or underscores.
    const char *name;
    FtpServerProcess::Kind kind;
    /// What the server lets in from one address; 0 for no limit.
    int serverAllows;
    // Passed to setTransfersAtOnce. Without a limit exactly this many must be seen running, so it
    // may not exceed the 12 transfers the test queues.
    int asked;
    /// Most connections the queue may report the server allows (and runs transfers on);
    /// nothing for no report.
    std::optional<int> limit;
};

class ParallelTransfersTest : public testing::TestWithParam<ParallelCase>
{
};

// Counts the rows that are transferring at this moment. It differs from activeCount(), which takes
// in waiting rows too.
int runningNow(const TransferManager &manager)
{
    const QList<Transfer> transfers = manager.transfers();
    return int(std::count_if(transfers.begin(), transfers.end(), [](const Transfer &transfer) {
        return transfer.status == Transfer::Status::transferring;
    }));
}

TEST_P(ParallelTransfersTest, TransfersRunSideBySideAndArriveByteForByte)
{
    const ParallelCase &c = GetParam();
    FtpServerProcess server(c.kind, QStringLiteral("127.0.0.1"), std::nullopt, c.serverAllows);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // Data is held until as many transfers run as can, so that they are seen side by side.
    ThrottlingProxy proxy(server.host(), server.port());
    proxy.limitData(0);
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    const QDir remote(server.rootPath());

    TransferManager manager;
    manager.setTransfersAtOnce(c.asked);
    int mostAtOnce = 0;
    QList<QUuid> started;
    // Connected before the client is set and anything is queued, so that no start is missed. A
    // running row can be signalled repeatedly; the contains() check keeps its id from being added
    // twice.
    QObject::connect(&manager, &TransferManager::transferChanged, &manager, [&](int index) {
        mostAtOnce = std::max(mostAtOnce, runningNow(manager));
        const Transfer &changed = manager.transferAt(index);
        if (changed.status == Transfer::Status::transferring && !started.contains(changed.id))
            started.append(changed.id);
    });
    manager.setClient(
        FTPClient::create(proxy.host(), proxy.port(), server.user(), server.password()));

    constexpr int files = 6;
    // Sizes run from 150000 to 150185 bytes in steps of 37, and each upload and download gets its
    // own letter, so contents stored under the wrong name fail the comparison.
    const auto sizeOf = [](int i) { return 150000 + qint64(37) * i; };
    QList<QUuid> queued;
    for (int i = 0; i < files; ++i) {
        const QString up = QStringLiteral("up%1.bin").arg(i);
        ASSERT_TRUE(writeFile(local.filePath(up), patterned(sizeOf(i), char('a' + i))));
        const QString down = QStringLiteral("down%1.bin").arg(i);
        ASSERT_TRUE(writeFile(remote.filePath(down), patterned(sizeOf(i), char('A' + i))));
        const Transfer upload(
            QUrl::fromLocalFile(local.filePath(up)), u'/' + up, Transfer::Direction::upload);
        const Transfer download(
            QUrl::fromLocalFile(local.filePath(down)), u'/' + down, Transfer::Direction::download);
        // Uploads and downloads alternate here just as they are enqueued below; the start order is
        // later compared with this list.
        queued << upload.id << download.id;
        manager.enqueue(upload);
        manager.enqueue(download);
    }

    QSignalSpy changes(&manager, &TransferManager::transfersChanged);
    const int expected = c.limit ? 0 : c.asked;
    // With no limit expected, the full number asked for must run. Otherwise the manager must first
    // report a limit and then run exactly that many: with 4 asked and a limit of 2 reported, two
    // running is enough.
    const auto allRunning = [&] {
        if (!c.limit)
            return runningNow(manager) == expected;
        const std::optional<int> limit = manager.connectionLimit();
        return limit && runningNow(manager) == *limit;
    };
    // The condition is tested before waiting, because the state may be reached already and then no
    // further signal would come. The 20 seconds apply to each wait, not to the whole loop.
    while (!allRunning())
        ASSERT_TRUE(changes.wait(20000)) << "running: " << runningNow(manager);
    proxy.unlimit();
    while (manager.activeCount() > 0)
        ASSERT_TRUE(changes.wait(60000)) << "the queue stopped moving";

    EXPECT_EQ(started, queued) << "started in queue order";
    for (const Transfer &transfer : manager.transfers())
        EXPECT_EQ(transfer.status, Transfer::Status::completed)
            << transfer.remotePath.toStdString() << ": "
            << transfer.error.value_or(QString()).toStdString();
    // Uploads are read straight from the server's root directory, so the check does not depend on
    // a second transfer.
    for (int i = 0; i < files; ++i) {
        EXPECT_EQ(readFile(remote.filePath(QStringLiteral("up%1.bin").arg(i))),
            patterned(sizeOf(i), char('a' + i)));
        EXPECT_EQ(readFile(local.filePath(QStringLiteral("down%1.bin").arg(i))),
            patterned(sizeOf(i), char('A' + i)));
    }
    const std::optional<int> limit = manager.connectionLimit();
    // Fatal, because the lines below dereference c.limit whenever the manager reports a limit.
    ASSERT_EQ(limit.has_value(), c.limit.has_value());
    if (!limit) {
        EXPECT_EQ(mostAtOnce, c.asked);
        return;
    }
    // The server may still count the fixture's readiness probe for a moment, so it can
    // let in one connection fewer than it allows.
    EXPECT_GE(*limit, 1);
    EXPECT_LE(*limit, *c.limit);
    // Four were asked for, yet the peak may not exceed the reported limit even while the manager
    // was still finding it out.
    EXPECT_EQ(mostAtOnce, *limit);
    const QString said = *limit == 1
        ? QStringLiteral("1 connection: the server allows no more")
        : QStringLiteral("%1 connections: the server allows no more").arg(*limit);
    EXPECT_TRUE(manager.summaryText().endsWith(said)) << manager.summaryText().toStdString();
}

TEST(ParallelTransfersToOneFile, TwoDownloadsIntoOneFileRunOneAfterTheOther)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    ThrottlingProxy proxy(server.host(), server.port());
    proxy.limitData(0);
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    const QDir remote(server.rootPath());
    ASSERT_TRUE(writeFile(remote.filePath(QStringLiteral("first.bin")), patterned(200000, 'f')));
    ASSERT_TRUE(writeFile(remote.filePath(QStringLiteral("second.bin")), patterned(150000, 's')));

    TransferManager manager;
    // With four allowed at once, a peak of one has to come from the shared target and not from
    // this setting.
    manager.setTransfersAtOnce(4);
    int mostAtOnce = 0;
    QObject::connect(&manager, &TransferManager::transferChanged, &manager,
        [&](int) { mostAtOnce = std::max(mostAtOnce, runningNow(manager)); });
    manager.setClient(
        FTPClient::create(proxy.host(), proxy.port(), server.user(), server.password()));
    const QUrl target = QUrl::fromLocalFile(local.filePath(QStringLiteral("copy.bin")));
    manager.enqueue(Transfer(target, QStringLiteral("/first.bin"), Transfer::Direction::download));
    manager.enqueue(Transfer(target, QStringLiteral("/second.bin"), Transfer::Direction::download));

    QSignalSpy changes(&manager, &TransferManager::transfersChanged);
    while (runningNow(manager) == 0)
        ASSERT_TRUE(changes.wait(20000));
    proxy.unlimit();
    while (manager.activeCount() > 0)
        ASSERT_TRUE(changes.wait(60000)) << "the queue stopped moving";

    // The handler watched through the whole drain, so this also covers the moment when the first
    // download hands over to the second.
    EXPECT_EQ(mostAtOnce, 1);
    for (const Transfer &transfer : manager.transfers())
        EXPECT_EQ(transfer.status, Transfer::Status::completed)
            << transfer.error.value_or(QString()).toStdString();
    // The later one replaced the earlier one whole; nothing of the two is mixed.
    EXPECT_EQ(readFile(target.toLocalFile()), patterned(150000, 's'));
}

using K = FtpServerProcess::Kind;
// Only VsftpdAllowingTwo expects a limit and reaches the checks on the summary text. OneAtATime
// takes the same path as the unlimited rows, with an expected peak of exactly one.
INSTANTIATE_TEST_SUITE_P(Table, ParallelTransfersTest,
    testing::Values(ParallelCase {"Pyftpdlib", K::pyftpdlib, 0, 4, std::nullopt},
        ParallelCase {"Vsftpd", K::vsftpd, 0, 4, std::nullopt},
        ParallelCase {"VsftpdAllowingTwo", K::vsftpd, 2, 4, 2},
        ParallelCase {"OneAtATime", K::pyftpdlib, 0, 1, std::nullopt}),
    [](const testing::TestParamInfo<ParallelCase> &info) { return std::string(info.param.name); });

} // namespace
