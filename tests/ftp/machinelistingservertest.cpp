// Listings against the real servers: MLSD where FEAT offers MLST (pyftpdlib), LIST where it
// does not (vsftpd 3.0.3 lists no MLST), the same entries through every way of listing.
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "ftp/private/clientfactory.h"
#include "remote/exchangeline.h"
#include "support/ftpfuturewait.h"
#include "support/ftpserverprocess.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

// Gives a copy of the first match, so the result stays valid after a temporary list such as
// whole.result() is gone. An absent name gives nullopt, which is why callers assert the optional
// before they read through it.
std::optional<RemoteEntry> entryNamed(const QList<RemoteEntry> &entries, const QString &name)
{
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
        [&name](const RemoteEntry &entry) { return entry.name == name; });
    return found == entries.cend() ? std::nullopt : std::optional<RemoteEntry>(*found);
}

// The list is taken by value, so sorting leaves the caller's list in its own order. Sorting both
// sides lets the test compare what was listed without depending on the order in which the server
// sends entries.
QList<RemoteEntry> byName(QList<RemoteEntry> entries)
{
    std::sort(entries.begin(), entries.end(),
        [](const RemoteEntry &a, const RemoteEntry &b) { return a.name < b.name; });
    return entries;
}

// Each test gets a fresh server process and its own client. The exchanged lines are kept in two
// lists under one mutex, so a test can check the commands that produced a result as well as the
// result.
class ListingOnRealServer : public testing::TestWithParam<FtpServerProcess::Kind>
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<FtpServerProcess>(GetParam());
        ASSERT_TRUE(m_server->isRunning()) << m_server->startError().toStdString();
        const QString root = m_server->rootPath();
        // The five bytes written here are the size expected later from the listing.
        ASSERT_TRUE(writeFile(root + u"/plain.txt"_s, "12345"));
        // The mode is set explicitly because the one a new file gets depends on the umask; the
        // MLSD checks expect exactly 0640.
        ASSERT_EQ(::chmod(QFile::encodeName(root + u"/plain.txt"_s).constData(), 0640), 0);
        // Two leading spaces show whether a parser trims names or takes the separator for more
        // than one space.
        ASSERT_TRUE(writeFile(root + u"/  two spaces.txt"_s, "ab"));
        ASSERT_TRUE(writeFile(root + u"/.hidden"_s, "h"));
        ASSERT_TRUE(writeFile(root + u"/sub/inner.txt"_s, "inner"));

        FTPClient::Configuration configuration;
        configuration.host = m_server->host();
        configuration.port = m_server->port();
        configuration.username = m_server->user();
        configuration.password = m_server->password();
        // Must be set before the client is created from this configuration. The callback appends
        // under the mutex that the two readers below also take.
        configuration.onExchange = [this](const ExchangeLine &line) {
            const std::lock_guard lock(m_mutex);
            (line.direction == ExchangeLine::Direction::sent ? m_sent : m_received)
                .append(line.text);
        };
        m_client = Private::ClientFactory::create(configuration, std::chrono::seconds(10));
    }

    // GoogleTest calls this even when an assertion in SetUp() failed, and then there may be no
    // client yet. An error from disconnecting is dropped on purpose, as it is not what the tests
    // check.
    void TearDown() override
    {
        if (m_client)
            ftpErrorOf(m_client->disconnect());
    }

    // Returns a copy made under the lock, so a test can search it while further lines are being
    // recorded.
    QStringList sent()
    {
        const std::lock_guard lock(m_mutex);
        return m_sent;
    }
    // Meaningful only once the reply to FEAT has arrived. Feature lines are indented, hence the
    // trim: " MLST type*;size*;" counts, while a line with nothing after MLST does not, because
    // the space is part of the match.
    bool featuresOfferMachineListing()
    {
        const std::lock_guard lock(m_mutex);
        return std::any_of(m_received.cbegin(), m_received.cend(),
            [](const QString &line) { return line.trimmed().startsWith(u"MLST "); });
    }

    std::unique_ptr<FtpServerProcess> m_server;
    std::shared_ptr<FTPClient> m_client;
    std::mutex m_mutex;
    QStringList m_sent;
    QStringList m_received;
};

TEST_P(ListingOnRealServer, UsesMachineListingsExactlyWhereOffered)
{
    const bool machine = GetParam() == FtpServerProcess::Kind::pyftpdlib;
    QFuture<QList<RemoteEntry>> whole = m_client->list(false);
    ASSERT_FALSE(ftpErrorOf(whole));
    QList<RemoteEntry> batches;
    ASSERT_FALSE(ftpErrorOf(m_client->listInBatches(
        [&batches](const QList<RemoteEntry> &entries) { batches.append(entries); })));
    QFuture<RemoteTree> tree = m_client->walkTree(u"/"_s);
    ASSERT_FALSE(ftpErrorOf(tree));

    // Taken after the plain listing, the batches and the tree walk, so the single FEAT expected
    // below covers all three together.
    const QStringList commands = sent();
    EXPECT_EQ(commands.count(u"FEAT"_s), 1) << commands.join(u", "_s).toStdString();
    EXPECT_EQ(featuresOfferMachineListing(), machine);
    // contains() compares whole strings, so MLSD must have been sent at least once with no path
    // after it. The same holds for the two accepted spellings of LIST.
    EXPECT_EQ(commands.contains(u"MLSD"_s), machine);
    EXPECT_EQ(commands.contains(u"LIST"_s) || commands.contains(u"LIST -a"_s), !machine);
    // The batches hold what the whole listing holds.
    EXPECT_EQ(byName(batches), byName(whole.result()));

    const std::optional<RemoteEntry> plain = entryNamed(whole.result(), u"plain.txt"_s);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size, 5);
    // Only the machine listing is expected to give a modification time marked as exact; the entry
    // from LIST must not claim it.
    EXPECT_EQ(plain->modifiedIsExact, machine);
    const std::optional<RemoteEntry> folder = entryNamed(whole.result(), u"sub"_s);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kind, RemoteEntry::Kind::directory);
    // Files in a tree are known by their path below the walked folder, so the nested file is
    // looked up as "sub/inner.txt" and not by its bare name.
    const auto inner = std::find_if(tree.result().files.cbegin(), tree.result().files.cend(),
        [](const RemoteTree::File &file) { return file.relativePath == u"sub/inner.txt"; });
    ASSERT_NE(inner, tree.result().files.cend());
    EXPECT_EQ(inner->modifiedIsExact, machine);

    if (!machine)
        return;
    // MLSD: the facts switched on once, the mode and the owner's numbers, every name as it
    // is, dot files too (the views hide them where asked).
    EXPECT_EQ(commands.count(u"OPTS MLST type;size;modify;unix.mode;unix.uid;unix.gid;"_s), 1)
        << commands.join(u", "_s).toStdString();
    EXPECT_EQ(plain->permissions, 0640);
    // This process wrote the files, so its own ids are expected. They are compared as decimal text
    // because the facts switched on above ask for numbers, not names.
    EXPECT_EQ(plain->owner, QString::number(::getuid()));
    EXPECT_EQ(plain->group, QString::number(::getgid()));
    EXPECT_TRUE(entryNamed(whole.result(), u"  two spaces.txt"_s));
    EXPECT_TRUE(entryNamed(whole.result(), u".hidden"_s));
}

INSTANTIATE_TEST_SUITE_P(Servers, ListingOnRealServer,
    testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
    [](const testing::TestParamInfo<FtpServerProcess::Kind> &info) {
        // The returned text becomes part of the test's name, where GoogleTest accepts only
        // letters, digits and underscores.
        return info.param == FtpServerProcess::Kind::pyftpdlib ? "Pyftpdlib" : "Vsftpd";
    });

} // namespace
