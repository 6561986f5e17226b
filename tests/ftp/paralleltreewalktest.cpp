// A tree walked over several connections at once against real servers: the same tree as the
// walk on one connection, listed on more than one, and on fewer when the server allows fewer.
#include <mutex>
#include <set>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "remote/paralleltreewalk.h"
#include "support/ftpfuturewait.h"
#include "support/ftpserverprocess.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

QStringList described(const RemoteTree &tree)
{
    QStringList lines = tree.folders;
    for (const RemoteTree::File &file : tree.files)
        lines.append(file.relativePath + u'=' + QString::number(file.size.value_or(-1)));
    for (const RemoteTree::Left &link : tree.symbolicLinks)
        lines.append(u"link "_s + link.shownPath());
    return lines;
}

struct ServerCase
{
    const char *name;
    FtpServerProcess::Kind kind;
    int maxConnections;
    /// At least this many connections listed folders (the one allowed beside the first may
    /// log in only once the walk is over).
    int listingConnections;
};

class ParallelTreeWalk : public testing::TestWithParam<ServerCase>
{
};

TEST_P(ParallelTreeWalk, FindsTheTreeOfTheWalkOnOneConnection)
{
    const ServerCase &c = GetParam();
    FtpServerProcess server(c.kind, u"127.0.0.1"_s, std::nullopt, c.maxConnections);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QString root = server.rootPath() + u"/tree"_s;
    // Three levels, a few files in each folder, and a link that is never followed.
    for (int i = 0; i < 6; ++i) {
        const QString top = root + u"/top "_s + QString::number(i);
        for (int j = 0; j < 3; ++j) {
            const QString inner = top + u"/inner"_s + QString::number(j);
            ASSERT_TRUE(QDir().mkpath(inner));
            ASSERT_TRUE(writeFile(inner + u"/f.bin"_s, QByteArray(i * 10 + j, 'x')));
        }
        ASSERT_TRUE(writeFile(top + u"/g.txt"_s, QByteArray(i, 'y')));
    }
    ASSERT_TRUE(QFile::link(u".."_s, root + u"/top 2/up"_s));

    FTPClient::Configuration configuration;
    configuration.host = server.host();
    configuration.port = server.port();
    configuration.username = server.user();
    configuration.password = server.password();
    std::mutex mutex;
    std::set<int> listedOn;
    configuration.onExchange = [&](const ExchangeLine &line) {
        // pyftpdlib is listed with MLSD, vsftpd with LIST.
        if (line.direction == ExchangeLine::Direction::sent
            && (line.text.startsWith(u"LIST"_s) || line.text == u"MLSD"_s)) {
            const std::lock_guard lock(mutex);
            listedOn.insert(line.connection);
        }
    };
    const std::shared_ptr<FTPClient> client = FTPClient::create(configuration);

    QFuture<RemoteTree> inTurn = client->walkTree(u"/tree"_s);
    ASSERT_FALSE(ftpErrorOf(inTurn));
    QStringList reported;
    const RemoteTree atOnce = walkTreeInParallel(*client, 4, u"/tree"_s, {},
        [&reported](const RemoteTree &found) { reported += found.folders; });
    EXPECT_EQ(described(atOnce), described(inTurn.result()));
    EXPECT_EQ(reported, inTurn.result().folders);
    EXPECT_EQ(atOnce.files.size(), 24);
    EXPECT_GE(int(listedOn.size()), c.listingConnections);
    ftpErrorOf(client->disconnect());
}

INSTANTIATE_TEST_SUITE_P(Servers, ParallelTreeWalk,
    testing::Values(ServerCase {"pyftpdlib", FtpServerProcess::Kind::pyftpdlib, 0, 2},
        ServerCase {"vsftpdAllowingTwo", FtpServerProcess::Kind::vsftpd, 2, 1}),
    [](const testing::TestParamInfo<ServerCase> &info) { return std::string(info.param.name); });

} // namespace
