#include <gtest/gtest.h>

#include "sites/serveraddress.h"
#include "support/qtprinters.h"

using namespace Orvanta;

namespace {

struct Accepted
{
    const char *label;
    QString text;
    ConnectionSecurity security;
    QString host;
    qint64 port;
    QString username;
    std::optional<QString> password;
    QString path;
    /// What may be kept and shown of it: never the password.
    QString kept;
    RemoteProtocol protocol = RemoteProtocol::ftp;
};

TEST(ServerAddressTest, ReadsTheAddressesOfServers)
{
    const Accepted cases[] = {
        {"plain host", QStringLiteral("ftp://example.org"), ConnectionSecurity::requireTLS,
            QStringLiteral("example.org"), 21, {}, std::nullopt, QStringLiteral("/"),
            QStringLiteral("ftp://example.org")},
        {"user, port and folder", QStringLiteral("ftp://me@example.org:2121/pub/incoming"),
            ConnectionSecurity::requireTLS, QStringLiteral("example.org"), 2121,
            QStringLiteral("me"), std::nullopt, QStringLiteral("/pub/incoming"),
            QStringLiteral("ftp://me@example.org:2121/pub/incoming")},
        {"implicit TLS on its port", QStringLiteral("FTPS://example.org"),
            ConnectionSecurity::implicitTLS, QStringLiteral("example.org"), 990, {}, std::nullopt,
            QStringLiteral("/"), QStringLiteral("ftps://example.org")},
        {"percent-encoded parts", QStringLiteral("ftp://a%40b:p%3Ass@example.org/my%20dir/%C3%A9"),
            ConnectionSecurity::requireTLS, QStringLiteral("example.org"), 21,
            QStringLiteral("a@b"), QStringLiteral("p:ss"), QStringLiteral("/my dir/é"),
            QStringLiteral("ftp://a%40b@example.org/my%20dir/%C3%A9")},
        {"a path with what a URL must encode",
            QStringLiteral("ftp://example.org/50%25/%231%3F.txt"), ConnectionSecurity::requireTLS,
            QStringLiteral("example.org"), 21, {}, std::nullopt, QStringLiteral("/50%/#1?.txt"),
            QStringLiteral("ftp://example.org/50%25/%231%3F.txt")},
        {"an empty password is still one", QStringLiteral("ftp://me:@example.org"),
            ConnectionSecurity::requireTLS, QStringLiteral("example.org"), 21, QStringLiteral("me"),
            QString(), QStringLiteral("/"), QStringLiteral("ftp://me@example.org")},
        {"IPv6 loopback", QStringLiteral("ftps://[::1]:2990/"), ConnectionSecurity::implicitTLS,
            QStringLiteral("::1"), 2990, {}, std::nullopt, QStringLiteral("/"),
            QStringLiteral("ftps://[::1]:2990")},
        {"an empty port is the scheme's", QStringLiteral("ftp://example.org:/"),
            ConnectionSecurity::requireTLS, QStringLiteral("example.org"), 21, {}, std::nullopt,
            QStringLiteral("/"), QStringLiteral("ftp://example.org")},
        {"white space around", QStringLiteral("  ftp://example.org/x\n"),
            ConnectionSecurity::requireTLS, QStringLiteral("example.org"), 21, {}, std::nullopt,
            QStringLiteral("/x"), QStringLiteral("ftp://example.org/x")},
        {"SFTP on its port", QStringLiteral("sftp://pi@raspberrypi.local"),
            ConnectionSecurity::requireTLS, QStringLiteral("raspberrypi.local"), 22,
            QStringLiteral("pi"), std::nullopt, QStringLiteral("/"),
            QStringLiteral("sftp://pi@raspberrypi.local"), RemoteProtocol::sftp},
        {"SFTP on another port", QStringLiteral("SFTP://me@example.org:2222/home/me"),
            ConnectionSecurity::requireTLS, QStringLiteral("example.org"), 2222,
            QStringLiteral("me"), std::nullopt, QStringLiteral("/home/me"),
            QStringLiteral("sftp://me@example.org:2222/home/me"), RemoteProtocol::sftp},
    };
    for (const Accepted &c : cases) {
        SCOPED_TRACE(c.label);
        const auto parsed = ServerAddress::parse(c.text);
        ASSERT_TRUE(std::holds_alternative<ServerAddress>(parsed))
            << std::get<ServerAddress::Refusal>(parsed).reason.toStdString();
        const ServerAddress &address = std::get<ServerAddress>(parsed);
        EXPECT_EQ(address.protocol, c.protocol);
        EXPECT_EQ(address.security, c.security);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.username, c.username);
        EXPECT_EQ(address.password, c.password);
        EXPECT_EQ(address.path, c.path);
        EXPECT_EQ(address.toString(), c.kept);
        const Site site = address.toSite();
        EXPECT_EQ(site.host, c.host);
        EXPECT_EQ(site.name, c.host);
        EXPECT_EQ(site.port, c.port);
        EXPECT_EQ(site.username, c.username);
        EXPECT_EQ(site.security, c.security);
        EXPECT_EQ(site.protocol, c.protocol);
        // What is kept reads back as the same address, without the password.
        const auto again = ServerAddress::parse(address.toString());
        ASSERT_TRUE(std::holds_alternative<ServerAddress>(again));
        ServerAddress expected = address;
        expected.password.reset();
        EXPECT_EQ(std::get<ServerAddress>(again), expected);
    }
}

TEST(ServerAddressTest, RefusesWhatIsNotTheAddressOfAServer)
{
    const struct
    {
        const char *label;
        QString text;
        QString reason;
    } cases[] = {
        {"empty", QString(), QStringLiteral("This is not an address of a server.")},
        {"no scheme", QStringLiteral("example.org"),
            QStringLiteral("This is not an address of a server.")},
        {"another scheme", QStringLiteral("https://example.org/"),
            QStringLiteral("Addresses starting with \"https:\" are not supported.")},
        {"space in the host", QStringLiteral("ftp://my host/"),
            QStringLiteral("An address has no spaces or control characters.")},
        {"encoded space in the host", QStringLiteral("ftp://my%20host/"),
            QStringLiteral("This is not an address of a server.")},
        {"no host", QStringLiteral("ftp:///pub"), QStringLiteral("The address names no server.")},
        {"port zero", QStringLiteral("ftp://example.org:0/"),
            QStringLiteral("The port must be a number from 1 to 65535.")},
        {"port too large", QStringLiteral("ftp://example.org:65536/"),
            QStringLiteral("This is not an address of a server.")},
        {"port not a number", QStringLiteral("ftp://example.org:2l/"),
            QStringLiteral("This is not an address of a server.")},
        {"a query", QStringLiteral("ftp://example.org/?a=b"),
            QStringLiteral("An address of a server has no \"?\" or \"#\" part.")},
        {"a fragment", QStringLiteral("ftp://example.org/#x"),
            QStringLiteral("An address of a server has no \"?\" or \"#\" part.")},
        {"a line break in the folder", QStringLiteral("ftp://example.org/pub%0D%0ADELE%20x"),
            QStringLiteral("The address holds characters a server cannot be sent.")},
        {"a NUL in the user", QStringLiteral("ftp://me%00@example.org/"),
            QStringLiteral("The address holds characters a server cannot be sent.")},
        {"a line break in the password", QStringLiteral("ftp://me:a%0Ab@example.org/"),
            QStringLiteral("The address holds characters a server cannot be sent.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const auto parsed = ServerAddress::parse(c.text);
        ASSERT_TRUE(std::holds_alternative<ServerAddress::Refusal>(parsed));
        EXPECT_EQ(std::get<ServerAddress::Refusal>(parsed).reason, c.reason);
    }
}

} // namespace
