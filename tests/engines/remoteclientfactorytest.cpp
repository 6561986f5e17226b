/*
 * Checks that the protocol in a configuration decides which engine createRemoteClient returns.
 * Each test talks to a local peer and judges the engine by what happens there: the FTP peer
 * records the commands it receives, and the SFTP peer offers a file and a host key. The work goes
 * through sibling(), so the tests also show that a sibling carries the configuration over.
 */
#include <gtest/gtest.h>

#include "engines/remoteclientfactory.h"
#include "remote/ftperror.h"
#include "support/ftpfuturewait.h"
#include "support/qtprinters.h"
#include "support/scriptedftppeer.h"
#include "support/sftppeerprocess.h"
#include "support/testfiles.h"

namespace Orvanta {
namespace {

using Testing::ftpErrorOf;
using Testing::ScriptedFtpConnection;
using Testing::ScriptedFtpPeer;

// The fixed login is what the scripted FTP peer must see as "USER user" and "PASS secret". The
// SFTP test puts the peer's own user in its place.
ConnectionConfiguration serverAt(const QString &host, qint64 port, RemoteProtocol protocol)
{
    ConnectionConfiguration configuration;
    configuration.protocol = protocol;
    configuration.host = host;
    configuration.port = port;
    configuration.username = QStringLiteral("user");
    configuration.password = QStringLiteral("secret");
    return configuration;
}

// The client made for an FTP configuration speaks FTP to the server it names, and so does
// its sibling, on a connection of its own.
TEST(RemoteClientFactory, FtpConfigurationGivesAnFtpClient)
{
    // The single 250 answers the CWD that follows the login.
    ScriptedFtpPeer peer([](ScriptedFtpConnection &connection) {
        connection.login();
        connection.answer("250 Here");
        connection.serveUntilClosed();
    });
    const std::shared_ptr<RemoteClient> client
        = createRemoteClient(serverAt(peer.host(), peer.port(), RemoteProtocol::ftp));
    const std::shared_ptr<RemoteClient> sibling = client->sibling();
    // Nothing connects explicitly: the first command has to bring the login with it.
    EXPECT_FALSE(ftpErrorOf(sibling->changeDirectory(QStringLiteral("/pub"))).has_value());
    EXPECT_FALSE(ftpErrorOf(sibling->disconnect()).has_value());
    // The command list is read after the connection has ended, when it is complete. The first
    // client sends nothing, so connection 0 is the sibling's.
    ASSERT_TRUE(peer.waitForHandled(1));
    EXPECT_EQ(peer.commands(0),
        (QList<QByteArray> {"USER user", "PASS secret", "TYPE I", "CWD /pub", "QUIT"}));
    EXPECT_EQ(sibling->configuration().host, peer.host());
    EXPECT_EQ(sibling->configuration().protocol, RemoteProtocol::ftp);
    EXPECT_EQ(client->configuration().port, peer.port());
}

// The client made for an SFTP configuration speaks SSH to the server it names, and so does
// its sibling, on a connection of its own.
TEST(RemoteClientFactory, SftpConfigurationGivesAnSftpClient)
{
    Testing::SftpPeerProcess peer;
    ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
    ASSERT_TRUE(Testing::writeFile(peer.rootPath() + QStringLiteral("/pub/notes.txt"), "hello"));
    ConnectionConfiguration configuration
        = serverAt(peer.host(), peer.port(), RemoteProtocol::sftp);
    configuration.username = peer.user();
    configuration.knownHostsFiles = QStringList {peer.knownHostsFile()};
    // The first client is a temporary that this test lets go at the end of the statement, so the
    // sibling must work without it being held.
    const std::shared_ptr<RemoteClient> sibling = createRemoteClient(configuration)->sibling();
    EXPECT_FALSE(ftpErrorOf(sibling->changeDirectory(QStringLiteral("/pub"))).has_value());
    QFuture<QList<RemoteEntry>> listing = sibling->list();
    EXPECT_FALSE(ftpErrorOf(listing).has_value());
    // An ASSERT, since first() on an empty list is not allowed.
    ASSERT_EQ(listing.result().size(), 1);
    EXPECT_EQ(listing.result().first().name, QStringLiteral("notes.txt"));
    QFuture<std::optional<ServerIdentity>> identity = sibling->serverIdentity();
    identity.waitForFinished();
    ASSERT_TRUE(identity.result().has_value());
    // std::get throws if the identity is of another kind than a host key, which also fails the
    // test.
    EXPECT_EQ(std::get<HostKeyInfo>(*identity.result()).fingerprint, peer.hostKey().fingerprint);
    EXPECT_EQ(std::get<HostKeyInfo>(*identity.result()).knownHostsFile, peer.knownHostsFile());
    EXPECT_FALSE(ftpErrorOf(sibling->disconnect()).has_value());
    EXPECT_EQ(sibling->configuration().protocol, RemoteProtocol::sftp);
}

} // namespace
} // namespace Orvanta
