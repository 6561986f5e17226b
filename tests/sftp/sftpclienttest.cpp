// SFTPClient's queue-level rules: a connect cut by its cancellation, and the shutdown at quit
// reaching a transfer that waits on a silent server.
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "remote/ftperror.h"
#include "remote/transfercancellation.h"
#include "sftp/private/sftpclientfactory.h"
#include "support/ftpfuturewait.h"
#include "support/qtprinters.h"
#include "support/sftppeerprocess.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// Longer than the 10 second waits in these tests, so a wait that fails does so before the client's
// own timeout can end the operation and hide the cause.
constexpr std::chrono::milliseconds longTimeout {30000};

// The peer's key is in the known hosts file given here, so these clients connect without a
// fingerprint to trust.
SFTPClient::Configuration configurationFor(const SftpPeerProcess &peer)
{
    SFTPClient::Configuration configuration;
    configuration.protocol = RemoteProtocol::sftp;
    configuration.host = peer.host();
    configuration.port = peer.port();
    configuration.username = peer.user();
    configuration.password = peer.password();
    configuration.knownHostsFiles = QStringList {peer.knownHostsFile()};
    return configuration;
}

TEST(SftpClient, ACancelCutsAConnectThatWaitsOnASilentServer)
{
    // The kernel completes the TCP handshake; nothing ever answers the SSH greeting.
    QTcpServer silent;
    // Port 0 lets the system choose a free port, which serverPort() reports below.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    SFTPClient::Configuration configuration;
    configuration.host = QStringLiteral("127.0.0.1");
    configuration.port = silent.serverPort();
    const std::shared_ptr<SFTPClient> client
        = Private::SftpClientFactory::create(configuration, longTimeout);
    auto cancellation = std::make_shared<TransferCancellation>();
    QFuture<void> connecting = client->connect({}, cancellation);
    // The cancel comes after the TCP connection has arrived, so it meets a connect in progress and
    // not one that has yet to start.
    ASSERT_TRUE(silent.waitForNewConnection(10000));
    cancellation->cancel();
    const std::optional<FTPError> error = ftpErrorOf(connecting);
    ASSERT_TRUE(error);
    // The case tells the cancellation apart from a timeout or a lost connection, which would also
    // end the future with an error.
    EXPECT_EQ(error->errorCase(), FTPError::Case::cancelled)
        << error->errorDescription().toStdString();
}

TEST(SftpClient, ThePathsItCannotSendAreRefusedBeforeConnecting)
{
    SFTPClient::Configuration configuration;
    configuration.host = QStringLiteral("127.0.0.1");
    // No server is started for this port. An invalid argument error therefore shows that the path
    // was refused without a connection being needed.
    configuration.port = 1;
    const std::shared_ptr<SFTPClient> client = SFTPClient::create(configuration);
    // The zero is added as a QChar, giving a string of three characters. Read as a C string it
    // would end after "a" and name another file.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // All four calls are made before the first result is checked. For rename the bad path is the
    // second argument, so the target is checked as well as a plain source.
    for (const QFuture<void> &refused :
        {client->changeDirectory(withNul), client->makeDirectory(withNul),
            client->remove(withNul, false), client->rename(QStringLiteral("a"), withNul)}) {
        const std::optional<FTPError> error = ftpErrorOf(refused);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCase(), FTPError::Case::invalidArgument);
    }
}

// The next operation opens the connection again, once, in the folder it was in, whether the
// check or the operation itself finds it closed.
TEST(SftpClient, AConnectionTheServerClosedWhileIdleIsOpenedAgainInItsFolder)
{
    for (const bool checkedFirst : {true, false}) {
        SCOPED_TRACE(checkedFirst ? "checked first" : "found by the operation");
        SftpPeerProcess peer(QStringLiteral("closes-idle"));
        ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
        ASSERT_TRUE(writeFile(peer.rootPath() + QStringLiteral("/idle/inside.txt"), "x"));
        const std::shared_ptr<SFTPClient> client
            = Private::SftpClientFactory::create(configurationFor(peer), longTimeout);
        // No connect() comes before this: the first operation opens the connection itself. It also
        // sets the folder that the reopened connection has to return to.
        ASSERT_FALSE(ftpErrorOf(client->changeDirectory(QStringLiteral("/idle"))).has_value());
        // The marker lies beside the peer's root, not in it: for a root of /tmp/p/root it is
        // /tmp/p/closed-idle. Its appearance tells that the peer has closed the connection.
        const QString closed
            = QFileInfo(peer.rootPath()).dir().filePath(QStringLiteral("closed-idle"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(closed); }, 10000));
        if (checkedFirst) {
            // The client may notice the close a little after the marker appears, so the check is
            // repeated. In the other round it is left out and the listing is the first to meet the
            // closed connection.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return !client->isConnectionOpen().result(); }, 10000));
        }

        QFuture<QList<RemoteEntry>> listing = client->list();
        // Waits for the listing to end, so result() can be read afterwards without an error being
        // thrown from it.
        const std::optional<FTPError> failure = ftpErrorOf(listing);
        ASSERT_FALSE(failure.has_value()) << failure->errorDescription().toStdString();
        ASSERT_EQ(listing.result().size(), 1);
        // This name proves the folder was restored; a listing of the root would show "idle"
        // instead.
        EXPECT_EQ(listing.result().first().name, QStringLiteral("inside.txt"));
        EXPECT_TRUE(client->isConnectionOpen().result());
        // Waits for the disconnect before the peer goes away at the end of the round. Its outcome
        // does not matter here.
        ftpErrorOf(client->disconnect());
    }
}

// Last: the shutdown ends the process's network work for good.
TEST(SftpClient, TheShutdownEndsATransferWaitingOnAStalledServerAndWhatWaitsBehindIt)
{
    SftpPeerProcess peer(QStringLiteral("stalled-read"));
    ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
    ASSERT_TRUE(writeFile(peer.rootPath() + QStringLiteral("/file"), patterned(100000, 's')));
    QTemporaryDir local;
    const std::shared_ptr<SFTPClient> client
        = Private::SftpClientFactory::create(configurationFor(peer), longTimeout);
    ASSERT_FALSE(ftpErrorOf(client->connect()).has_value());
    TransferOptions options;
    // The partial file doubles as the sign that the download is under way, which the wait below
    // relies on.
    options.partialPath = local.filePath(QStringLiteral("file.part"));
    QFuture<void> download = client->download(
        QStringLiteral("file"), local.filePath(QStringLiteral("file")), {}, options);
    // Called while the download holds the client, so it has to wait its turn and has not run when
    // the shutdown comes.
    QFuture<QList<RemoteEntry>> behind = client->list();
    // The part is opened once the file is; its reads then wait on the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(options.partialPath); }, 10000));
    // A static call that names no client: it has to reach the running download and the waiting
    // listing by itself.
    RemoteClient::shutDown();
    const std::optional<FTPError> stopped = ftpErrorOf(download);
    ASSERT_TRUE(stopped);
    // The error's case is left open. What matters is that the shutdown ended the read and not the
    // 30 second timeout.
    EXPECT_FALSE(stopped->errorDescription().contains(QStringLiteral("Timed out")))
        << stopped->errorDescription().toStdString();
    const std::optional<FTPError> notRun = ftpErrorOf(behind);
    ASSERT_TRUE(notRun);
    // The listing is not tried on a new connection: after the shutdown, waiting work ends as not
    // connected.
    EXPECT_EQ(notRun->errorCase(), FTPError::Case::notConnected);
}

} // namespace
