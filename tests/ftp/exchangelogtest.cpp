// What the engine tells the connection log: every line each way, secrets replaced.
#include <mutex>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "ftp/private/clientfactory.h"
#include "ftp/private/loggedline.h"
#include "remote/exchangeline.h"
#include "support/ftpfuturewait.h"
#include "support/scriptedftppeer.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// Two rules are at work. After PASS or ACCT, in either case, the whole argument is replaced, even
// when it differs from the known password ("pass other") or is empty. In other lines the password
// is replaced where it occurs, so an empty password must leave "230 Welcome" as it is. The PASSIVE
// row keeps its command word whole, so a longer word that starts with PASS must not be cut to
// PASS.
TEST(LoggedLine, SecretsAreReplacedWhereverTheyAppear)
{
    const struct
    {
        const char *line;
        const char *password;
        const char *logged;
    } cases[] = {
        {"PASS s3cr3t", "s3cr3t", "PASS ••••"},
        {"pass other", "s3cr3t", "pass ••••"},
        {"ACCT billing", "", "ACCT ••••"},
        {"PASS ", "", "PASS ••••"},
        {"USER me", "s3cr3t", "USER me"},
        {"PASSIVE s3cr3t", "s3cr3t", "PASSIVE ••••"},
        {"530 Password s3cr3t is wrong", "s3cr3t", "530 Password •••• is wrong"},
        {"230 Welcome", "", "230 Welcome"},
        {"PASV", "s3cr3t", "PASV"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Private::loggedLine(QString::fromUtf8(c.line), QString::fromUtf8(c.password)),
            QString::fromUtf8(c.logged))
            << c.line;
}

// Gathers the told lines in order. The mutex lets the callback append on one thread while the test
// reads on another. The callback captures this, so the object has to outlive the clients that hold
// it; the test declares it before them for that reason.
struct ToldLines
{
    std::mutex mutex;
    QList<ExchangeLine> lines;

    ExchangeCallback callback()
    {
        return [this](const ExchangeLine &line) {
            const std::lock_guard lock(mutex);
            lines.append(line);
        };
    }
    // Returns a copy made under the lock, so the caller can walk the list while later lines are
    // still being appended.
    QList<ExchangeLine> taken()
    {
        const std::lock_guard lock(mutex);
        return lines;
    }
};

TEST(ExchangeLog, EveryLineEachWayIsToldWithThePasswordHidden)
{
    ScriptedFtpPeer peer([](ScriptedFtpConnection &c) {
        c.send("220-Welcome\r\n220 Ready\r\n");
        c.answer("331 Password");
        c.answer("230 Logged in");
        c.answer("200 Binary");
        // The reply repeats the password, which checks that received lines are cleaned as well as
        // the sent PASS line.
        c.answer("550 No folder secret here");
        c.serveUntilClosed();
    });
    ToldLines told;
    FTPClient::Configuration configuration;
    configuration.host = peer.host();
    configuration.port = peer.port();
    configuration.username = QStringLiteral("user");
    configuration.password = QStringLiteral("secret");
    configuration.onExchange = told.callback();
    const auto client = Private::ClientFactory::create(configuration, std::chrono::seconds(10));
    EXPECT_FALSE(ftpErrorOf(client->connect()).has_value());
    EXPECT_TRUE(ftpErrorOf(client->changeDirectory(QStringLiteral("/x"))).has_value());
    ftpErrorOf(client->disconnect());
    ASSERT_TRUE(peer.waitForHandled(1));

    using enum ExchangeLine::Direction;
    const QList<ExchangeLine> lines = told.taken();
    ASSERT_FALSE(lines.isEmpty());
    // The number is read from the first line, not fixed, because earlier connections in the same
    // process may have used up lower ones.
    const int connection = lines.first().connection;
    EXPECT_GT(connection, 0);
    const QList<ExchangeLine> expected {
        {connection, received, QStringLiteral("220-Welcome")},
        {connection, received, QStringLiteral("220 Ready")},
        {connection, sent, QStringLiteral("USER user")},
        {connection, received, QStringLiteral("331 Password")},
        {connection, sent, QStringLiteral("PASS ••••")},
        {connection, received, QStringLiteral("230 Logged in")},
        {connection, sent, QStringLiteral("TYPE I")},
        {connection, received, QStringLiteral("200 Binary")},
        {connection, sent, QStringLiteral("CWD /x")},
        {connection, received, QStringLiteral("550 No folder •••• here")},
        {connection, sent, QStringLiteral("QUIT")},
    };
    // QUIT's reply may or may not be read before the connection closes.
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    // Goes over the whole list, including a line after QUIT that the comparison above leaves out.
    for (const ExchangeLine &line : lines)
        EXPECT_FALSE(line.text.contains(QStringLiteral("secret"))) << line.text.toStdString();

    // A sibling's connection is told apart by its number.
    ScriptedFtpPeer second([](ScriptedFtpConnection &c) {
        c.login();
        c.serveUntilClosed();
    });
    configuration.port = second.port();
    // This client is never connected. It is there to hand its configuration, with the callback, to
    // the sibling, whose lines are then the ones told.
    const auto first = Private::ClientFactory::create(configuration, std::chrono::seconds(10));
    const auto sibling = first->sibling();
    // Without this, the first line taken below would still be the earlier connection's.
    told.lines.clear();
    EXPECT_FALSE(ftpErrorOf(sibling->connect()).has_value());
    ftpErrorOf(sibling->disconnect());
    ASSERT_TRUE(second.waitForHandled(1));
    const QList<ExchangeLine> siblingLines = told.taken();
    ASSERT_FALSE(siblingLines.isEmpty());
    EXPECT_GT(siblingLines.first().connection, connection);
}

} // namespace
