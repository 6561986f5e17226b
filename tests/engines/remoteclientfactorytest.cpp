#include <gtest/gtest.h>

#include "engines/remoteclientfactory.h"
#include "remote/ftperror.h"
#include "support/ftpfuturewait.h"
#include "support/qtprinters.h"
#include "support/scriptedftppeer.h"

namespace Orvanta {
namespace {

using Testing::ftpErrorOf;
using Testing::ScriptedFtpConnection;
using Testing::ScriptedFtpPeer;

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
    ScriptedFtpPeer peer([](ScriptedFtpConnection &connection) {
        connection.login();
        connection.answer("250 Here");
        connection.serveUntilClosed();
    });
    const std::shared_ptr<RemoteClient> client
        = createRemoteClient(serverAt(peer.host(), peer.port(), RemoteProtocol::ftp));
    const std::shared_ptr<RemoteClient> sibling = client->sibling();
    EXPECT_FALSE(ftpErrorOf(sibling->changeDirectory(QStringLiteral("/pub"))).has_value());
    EXPECT_FALSE(ftpErrorOf(sibling->disconnect()).has_value());
    ASSERT_TRUE(peer.waitForHandled(1));
    EXPECT_EQ(peer.commands(0),
        (QList<QByteArray> {"USER user", "PASS secret", "TYPE I", "CWD /pub", "QUIT"}));
    EXPECT_EQ(sibling->configuration().host, peer.host());
    EXPECT_EQ(sibling->configuration().protocol, RemoteProtocol::ftp);
    EXPECT_EQ(client->configuration().port, peer.port());
}

// Until an SFTP engine is built in, asking for one fails with a text the user can read.
TEST(RemoteClientFactory, SftpWithoutAnEngineFailsClearly)
{
    try {
        createRemoteClient(serverAt(QStringLiteral("127.0.0.1"), 22, RemoteProtocol::sftp));
        FAIL() << "a client was made";
    } catch (const FTPError &error) {
        EXPECT_EQ(error.errorDescription(),
            QStringLiteral("Connection failed: SFTP is not available in this build."));
    }
}

} // namespace
} // namespace Orvanta
