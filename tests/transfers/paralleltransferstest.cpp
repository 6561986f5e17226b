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
#include "transfers/transfermanager.h"

using namespace Orvanta;
using Orvanta::Testing::FtpServerProcess;
using Orvanta::Testing::patterned;
using Orvanta::Testing::readFile;
using Orvanta::Testing::writeFile;

namespace {

struct ParallelCase
{
    const char *name;
    FtpServerProcess::Kind kind;
    /// What the server lets in from one address; 0 for no limit.
    int serverAllows;
    int asked;
    /// Most connections the queue may report the server allows; nothing for no report.
    std::optional<int> limit;
};

class ParallelTransfersTest : public testing::TestWithParam<ParallelCase>
{
};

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
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    const QDir remote(server.rootPath());

    TransferManager manager;
    manager.setTransfersAtOnce(c.asked);
    int mostAtOnce = 0;
    QObject::connect(&manager, &TransferManager::transferChanged, &manager,
        [&] { mostAtOnce = std::max(mostAtOnce, runningNow(manager)); });
    manager.setClient(
        FTPClient::create(server.host(), server.port(), server.user(), server.password()));

    constexpr int files = 6;
    const auto sizeOf = [](int i) { return qint64(150000 + 37 * i); };
    for (int i = 0; i < files; ++i) {
        const QString up = QStringLiteral("up%1.bin").arg(i);
        ASSERT_TRUE(writeFile(local.filePath(up), patterned(sizeOf(i), char('a' + i))));
        const QString down = QStringLiteral("down%1.bin").arg(i);
        ASSERT_TRUE(writeFile(remote.filePath(down), patterned(sizeOf(i), char('A' + i))));
        manager.enqueue(Transfer(
            QUrl::fromLocalFile(local.filePath(up)), u'/' + up, Transfer::Direction::upload));
        manager.enqueue(Transfer(
            QUrl::fromLocalFile(local.filePath(down)), u'/' + down, Transfer::Direction::download));
    }
    // The first ones start as they are queued, in queue order, the rest wait.
    EXPECT_EQ(runningNow(manager), c.asked);
    for (int i = 0; i < 2 * files; ++i)
        EXPECT_EQ(manager.transferAt(i).status,
            i < c.asked ? Transfer::Status::transferring : Transfer::Status::queued);

    QSignalSpy changes(&manager, &TransferManager::transfersChanged);
    while (manager.activeCount() > 0)
        ASSERT_TRUE(changes.wait(60000)) << "the queue stopped moving";

    // Transfers a server refused show as running until it has said so.
    EXPECT_EQ(mostAtOnce, c.asked);
    for (const Transfer &transfer : manager.transfers())
        EXPECT_EQ(transfer.status, Transfer::Status::completed)
            << transfer.remotePath.toStdString() << ": "
            << transfer.error.value_or(QString()).toStdString();
    for (int i = 0; i < files; ++i) {
        EXPECT_EQ(readFile(remote.filePath(QStringLiteral("up%1.bin").arg(i))),
            patterned(sizeOf(i), char('a' + i)));
        EXPECT_EQ(readFile(local.filePath(QStringLiteral("down%1.bin").arg(i))),
            patterned(sizeOf(i), char('A' + i)));
    }
    const std::optional<int> limit = manager.connectionLimit();
    ASSERT_EQ(limit.has_value(), c.limit.has_value());
    if (!limit)
        return;
    // The server may still count the fixture's readiness probe for a moment, so it can
    // let in one connection fewer than it allows.
    EXPECT_GE(*limit, 1);
    EXPECT_LE(*limit, *c.limit);
    const QString expected = *limit == 1
        ? QStringLiteral("1 connection: the server allows no more")
        : QStringLiteral("%1 connections: the server allows no more").arg(*limit);
    EXPECT_TRUE(manager.summaryText().endsWith(expected)) << manager.summaryText().toStdString();
}

using K = FtpServerProcess::Kind;
INSTANTIATE_TEST_SUITE_P(Table, ParallelTransfersTest,
    testing::Values(ParallelCase {"Pyftpdlib", K::pyftpdlib, 0, 4, std::nullopt},
        ParallelCase {"Vsftpd", K::vsftpd, 0, 4, std::nullopt},
        ParallelCase {"VsftpdAllowingTwo", K::vsftpd, 2, 4, 2},
        ParallelCase {"OneAtATime", K::pyftpdlib, 0, 1, std::nullopt}),
    [](const testing::TestParamInfo<ParallelCase> &info) { return std::string(info.param.name); });

} // namespace
