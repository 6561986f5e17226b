// Hostile and broken servers against the whole client: every failure ends with a readable
// error, leaves no descriptor open, keeps the main thread free and never costs local data.
#include <algorithm>
#include <chrono>
#include <csignal>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "ftp/ftpclient.h"
#include "remote/ftperror.h"
#include "support/ftpfuturewait.h"
#include "support/ftpscriptedclient.h"
#include "support/gate.h"
#include "support/scriptedftppeer.h"
#include "support/testfiles.h"

namespace {

using namespace std::chrono_literals;
using Orvanta::FTPClient;
using Orvanta::FTPError;
using Orvanta::Testing::clientOf;
using Orvanta::Testing::ftpErrorOf;
using Orvanta::Testing::Gate;
using Orvanta::Testing::openFileDescriptors;
using Orvanta::Testing::readFile;
using Orvanta::Testing::ScriptedFtpConnection;
using Orvanta::Testing::ScriptedFtpPeer;
using Orvanta::Testing::writeFile;
using Case = FTPError::Case;

QStringList directoryEntries(const QString &path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A listing line of the Unix form for a file of the given name.
QByteArray listingLine(const QByteArray &name)
{
    return "-rw-r--r--   1 owner    group          42 Mar  7  2024 " + name + "\r\n";
}

// Serves one listing of a single file; used to show that a fresh connection works again.
void serveOneListing(ScriptedFtpConnection &connection)
{
    connection.login();
    connection.serveListing(listingLine("after"));
    connection.serveUntilClosed();
}

class Robustness : public ::testing::Test
{
protected:
    // The I/O queue starts its thread on first use; start it before any descriptor count.
    static void SetUpTestSuite()
    {
        ScriptedFtpPeer peer([](ScriptedFtpConnection &connection) {
            connection.login();
            connection.serveUntilClosed();
        });
        auto client = clientOf(peer);
        ASSERT_FALSE(ftpErrorOf(client->connect()));
        ASSERT_FALSE(ftpErrorOf(client->disconnect()));
        ASSERT_TRUE(peer.waitForHandled(1));
    }

    // The client closes everything on disconnect() and holds nothing once released.
    static void expectNoDescriptorLeft(
        std::shared_ptr<FTPClient> client, ScriptedFtpPeer &peer, int connections, int baseline)
    {
        EXPECT_FALSE(ftpErrorOf(client->disconnect()));
        ASSERT_TRUE(peer.waitForHandled(connections));
        EXPECT_EQ(openFileDescriptors(), baseline) << "after disconnect()";
        client.reset();
        EXPECT_EQ(openFileDescriptors(), baseline) << "after the client was released";
    }

    QTemporaryDir m_dir;
};

enum class Operation { list, download, upload };
enum class Side { control, data };

struct HangUp
{
    const char *name;
    Operation operation;
    Side side;
    Case expected;
};

class HangUpMidway : public Robustness, public ::testing::WithParamInterface<HangUp>
{
};

// The server drops the control or the data connection halfway through a transfer. The
// operation fails with a readable error, an existing local file is untouched, nothing is
// left beside it, and after disconnect() a fresh connection works.
TEST_P(HangUpMidway, FailsCleanlyAndTheNextConnectionWorks)
{
    const HangUp hangUp = GetParam();
    const QByteArray remoteBytes(1024 * 1024, 'r');
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
        if (connection.index() > 0)
            return serveOneListing(connection);
        connection.login();
        if (hangUp.operation == Operation::download)
            connection.answer("213 " + QByteArray::number(remoteBytes.size()));
        if (hangUp.operation == Operation::list)
            connection.answerFeatureRequest();
        connection.readCommand();
        connection.reply(connection.openPassive());
        connection.readCommand();
        connection.acceptData();
        connection.reply("150 Opening data connection");
        // Half the bytes go out; an upload is cut before the server reads any.
        if (hangUp.operation != Operation::upload)
            connection.sendData(QByteArrayView(remoteBytes).first(remoteBytes.size() / 2));
        if (hangUp.side == Side::control)
            return;
        connection.closeData();
        connection.reply("426 Connection closed; transfer aborted");
        connection.serveUntilClosed();
    });
    const QString destination = m_dir.filePath(QStringLiteral("precious.bin"));
    const QByteArray precious("the user's own bytes");
    ASSERT_TRUE(writeFile(destination, precious));
    const QString uploadSource = m_dir.filePath(QStringLiteral("outgoing.bin"));
    // Far more than the socket buffers hold, so the sends are still going when the peer cuts.
    ASSERT_TRUE(writeFile(uploadSource, QByteArray(32 * 1024 * 1024, 'u')));

    const int baseline = openFileDescriptors();
    auto client = clientOf(peer);
    std::optional<FTPError> error;
    switch (hangUp.operation) {
    case Operation::list:
        error = ftpErrorOf(client->list());
        break;
    case Operation::download:
        error = ftpErrorOf(client->download(QStringLiteral("remote.bin"), destination, {}));
        break;
    case Operation::upload:
        error = ftpErrorOf(client->upload(uploadSource, QStringLiteral("remote.bin"), {}));
        break;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), hangUp.expected) << error->errorDescription().toStdString();
    EXPECT_FALSE(error->errorDescription().isEmpty());
    EXPECT_EQ(readFile(destination), precious);
    EXPECT_EQ(directoryEntries(m_dir.path()),
        (QStringList {QStringLiteral("outgoing.bin"), QStringLiteral("precious.bin")}));

    ASSERT_FALSE(ftpErrorOf(client->disconnect()));
    const auto listing = client->list();
    ASSERT_FALSE(ftpErrorOf(listing));
    ASSERT_EQ(listing.result().size(), 1);
    EXPECT_EQ(listing.result().first().name, QStringLiteral("after"));
    expectNoDescriptorLeft(std::move(client), peer, 2, baseline);
}

INSTANTIATE_TEST_SUITE_P(Cases, HangUpMidway,
    ::testing::Values(HangUp {"ListingControl", Operation::list, Side::control, Case::notConnected},
        HangUp {"ListingData", Operation::list, Side::data, Case::transferFailed},
        // The server gone in the middle of a download is a failed transfer (how far it got).
        HangUp {"DownloadControl", Operation::download, Side::control, Case::transferFailed},
        HangUp {"DownloadData", Operation::download, Side::data, Case::transferFailed},
        HangUp {"UploadControl", Operation::upload, Side::control, Case::transferFailed},
        HangUp {"UploadData", Operation::upload, Side::data, Case::transferFailed}),
    [](const auto &info) { return std::string(info.param.name); });

enum class StallPoint { greeting, reply, data };

struct Stall
{
    const char *name;
    StallPoint point;
    Case expected;
    const char *message;
};

// Plays a connection that goes quiet at the given point and stays quiet until the gate opens.
void stallAt(ScriptedFtpConnection &connection, StallPoint point, Gate &stalled, Gate &release)
{
    if (point != StallPoint::greeting) {
        connection.login();
        connection.readCommand(); // SIZE or CWD
        if (point == StallPoint::data) {
            connection.reply("213 100");
            connection.readCommand();
            connection.reply(connection.openPassive());
            connection.readCommand();
            connection.acceptData();
            connection.reply("150 Opening data connection");
        }
    }
    stalled.open();
    release.wait();
}

class StallingServer : public Robustness, public ::testing::WithParamInterface<Stall>
{
protected:
    QFuture<void> start(FTPClient &client, StallPoint point)
    {
        switch (point) {
        case StallPoint::greeting:
            return client.connect();
        case StallPoint::reply:
            return client.changeDirectory(QStringLiteral("somewhere"));
        case StallPoint::data:
            break;
        }
        return client.download(QStringLiteral("remote.bin"), m_destination, {});
    }

    void SetUp() override
    {
        m_destination = m_dir.filePath(QStringLiteral("precious.bin"));
        ASSERT_TRUE(writeFile(m_destination, m_precious));
    }

    QString m_destination;
    const QByteArray m_precious {"kept"};
};

// While the server says nothing, a job posted to the main thread runs: the wait happens on
// the I/O queue. When the server then hangs up, the operation fails and nothing is left.
TEST_P(StallingServer, KeepsTheMainThreadFree)
{
    const Stall stall = GetParam();
    Gate stalled;
    Gate release;
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
        stallAt(connection, stall.point, stalled, release);
    });
    const int baseline = openFileDescriptors();
    auto client = clientOf(peer);
    const QFuture<void> operation = start(*client, stall.point);
    stalled.wait();

    bool ran = false;
    bool finishedWhenRan = true;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ran = true;
            finishedWhenRan = operation.isFinished();
        },
        Qt::QueuedConnection);
    const QDeadlineTimer deadline(20s);
    while (!ran && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    release.open();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(finishedWhenRan);

    const std::optional<FTPError> error = ftpErrorOf(operation);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->errorDescription().isEmpty());
    EXPECT_EQ(readFile(m_destination), m_precious);
    EXPECT_EQ(directoryEntries(m_dir.path()), QStringList {QStringLiteral("precious.bin")});
    expectNoDescriptorLeft(std::move(client), peer, 1, baseline);
}

// With a short socket timeout the client gives up on its own and says so in words.
TEST_P(StallingServer, TimesOutInPlainWords)
{
    const Stall stall = GetParam();
    Gate stalled;
    Gate release;
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
        stallAt(connection, stall.point, stalled, release);
    });
    const int baseline = openFileDescriptors();
    auto client = clientOf(peer, 300ms);
    const std::optional<FTPError> error = ftpErrorOf(start(*client, stall.point));
    release.open();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), stall.expected);
    EXPECT_EQ(error->errorDescription(),
        QString::fromUtf8(stall.message) + QStringLiteral("Timed out after 0.3 s"));
    EXPECT_EQ(readFile(m_destination), m_precious);
    EXPECT_EQ(directoryEntries(m_dir.path()), QStringList {QStringLiteral("precious.bin")});
    expectNoDescriptorLeft(std::move(client), peer, 1, baseline);
}

INSTANTIATE_TEST_SUITE_P(Cases, StallingServer,
    ::testing::Values(
        Stall {"Greeting", StallPoint::greeting, Case::connectionFailed, "Connection failed: "},
        Stall {"Reply", StallPoint::reply, Case::connectionFailed, "Connection failed: "},
        Stall {"DownloadData", StallPoint::data, Case::transferFailed,
            "Transfer failed: Read failed: "}),
    [](const auto &info) { return std::string(info.param.name); });

struct HugeReply
{
    const char *name;
    QByteArray greeting;
    bool accepted;
};

class HugeReplies : public Robustness, public ::testing::WithParamInterface<HugeReply>
{
};

// Endless lines and replies are cut off at the limit; a long but bounded reply is read whole.
TEST_P(HugeReplies, AreBoundedWithoutLosingLegalOnes)
{
    const HugeReply huge = GetParam();
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
        connection.send(huge.greeting);
        if (huge.accepted) {
            connection.answer("331 Password required");
            connection.answer("230 Logged in");
            connection.answer("200 Type set to I");
        }
        connection.serveUntilClosed();
    });
    const int baseline = openFileDescriptors();
    auto client = clientOf(peer);
    const std::optional<FTPError> error = ftpErrorOf(client->connect());
    if (huge.accepted) {
        EXPECT_FALSE(error) << error->errorDescription().toStdString();
    } else {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCase(), Case::invalidResponse);
        EXPECT_EQ(
            error->errorDescription(), QStringLiteral("Invalid server response: Reply too long"));
    }
    expectNoDescriptorLeft(std::move(client), peer, 1, baseline);
}

QByteArray continuationReply(int lines, const QByteArray &line)
{
    QByteArray reply = "220-Welcome\r\n";
    for (int i = 0; i < lines; ++i)
        reply += line;
    return reply + "220 Ready\r\n";
}

INSTANTIATE_TEST_SUITE_P(Cases, HugeReplies,
    ::testing::Values(HugeReply {"TenMegabyteLine", QByteArray(10 * 1024 * 1024, 'x'), false},
        HugeReply {"LongContinuationReply",
            continuationReply(100000, "220-this line repeats a hundred thousand times\r\n"), false},
        HugeReply {"ManyShortContinuationLines", continuationReply(100000, " -\r\n"), true}),
    [](const auto &info) { return std::string(info.param.name); });

// A million-line listing arrives whole and in order.
TEST_F(Robustness, MillionLineListing)
{
    constexpr int lineCount = 1000000;
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
        connection.login();
        connection.answerFeatureRequest();
        connection.readCommand();
        connection.reply(connection.openPassive());
        connection.readCommand();
        connection.acceptData();
        connection.reply("150 Here it comes");
        QByteArray chunk;
        for (int i = 0; i < lineCount; ++i) {
            chunk += listingLine("file" + QByteArray::number(i));
            if (chunk.size() > 1024 * 1024 || i == lineCount - 1) {
                connection.sendData(chunk);
                chunk.clear();
            }
        }
        connection.closeData();
        connection.reply("226 Done");
        connection.serveUntilClosed();
    });
    const int baseline = openFileDescriptors();
    auto client = clientOf(peer);
    const auto listing = client->list();
    ASSERT_FALSE(ftpErrorOf(listing));
    const QList<Orvanta::RemoteEntry> entries = listing.result();
    ASSERT_EQ(entries.size(), lineCount);
    EXPECT_EQ(entries.first().name, QStringLiteral("file0"));
    EXPECT_EQ(entries.last().name, QStringLiteral("file999999"));
    EXPECT_EQ(entries.last().size, 42);
    expectNoDescriptorLeft(std::move(client), peer, 1, baseline);
}

// A PASV reply that names another host does not send the data connection there: the peer
// only listens on its own address, so the listing arrives only if the client came back to it.
TEST_F(Robustness, PassiveReplyNamingAnotherHostStillReachesTheServer)
{
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
        connection.login();
        if (connection.serveListing(listingLine("here"), "192,0,2,99"))
            connection.serveUntilClosed();
    });
    auto client = clientOf(peer);
    const auto listing = client->list();
    ASSERT_FALSE(ftpErrorOf(listing));
    ASSERT_EQ(listing.result().size(), 1);
    EXPECT_EQ(listing.result().first().name, QStringLiteral("here"));
}

// Serves a download of the given bytes, then a listing on the same connection, so a test
// can see that the replies stayed in step after a local failure.
void serveDownloadThenListing(ScriptedFtpConnection &connection, const QByteArray &bytes)
{
    connection.login();
    connection.answer("213 " + QByteArray::number(bytes.size()));
    connection.readCommand();
    connection.reply(connection.openPassive());
    connection.readCommand();
    connection.acceptData();
    connection.reply("150 Opening data connection");
    connection.sendData(bytes);
    connection.closeData();
    connection.reply("226 Done");
    connection.serveListing(listingLine("still-in-step"));
    connection.serveUntilClosed();
}

void expectListingInStep(FTPClient &client)
{
    const auto listing = client.list();
    ASSERT_FALSE(ftpErrorOf(listing));
    ASSERT_EQ(listing.result().size(), 1);
    EXPECT_EQ(listing.result().first().name, QStringLiteral("still-in-step"));
}

// A file where the destination's folder should be: the temporary file cannot be made.
TEST_F(Robustness, DownloadWhoseTemporaryFileCannotBeCreated)
{
    const QByteArray remoteBytes(200 * 1024, 'r');
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
        serveDownloadThenListing(connection, remoteBytes);
    });
    const QString blocker = m_dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(writeFile(blocker, "not a folder"));
    const QString destination = blocker + QStringLiteral("/file.bin");
    const int baseline = openFileDescriptors();
    auto client = clientOf(peer);
    const std::optional<FTPError> error
        = ftpErrorOf(client->download(QStringLiteral("remote.bin"), destination, {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), Case::localFileError);
    EXPECT_TRUE(error->errorDescription().contains(destination))
        << error->errorDescription().toStdString();
    EXPECT_EQ(readFile(blocker), "not a folder");
    EXPECT_EQ(directoryEntries(m_dir.path()), QStringList {QStringLiteral("folder")});
    expectListingInStep(*client);
    expectNoDescriptorLeft(std::move(client), peer, 1, baseline);
}

// The disk fills up during a download (a file size limit stands in for a full disk): the
// download fails with the system's message and the file already there survives.
TEST_F(Robustness, DownloadOntoAFullDiskKeepsTheOldFile)
{
    const QByteArray remoteBytes(1024 * 1024, 'r');
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
        serveDownloadThenListing(connection, remoteBytes);
    });
    const QString destination = m_dir.filePath(QStringLiteral("precious.bin"));
    const QByteArray precious("the user's own bytes");
    ASSERT_TRUE(writeFile(destination, precious));

    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int baseline = openFileDescriptors();
    auto client = clientOf(peer);
    const std::optional<FTPError> error
        = ftpErrorOf(client->download(QStringLiteral("remote.bin"), destination, {}));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), Case::localFileError);
    EXPECT_FALSE(error->message().isEmpty());
    EXPECT_EQ(readFile(destination), precious);
    EXPECT_EQ(directoryEntries(m_dir.path()), QStringList {QStringLiteral("precious.bin")});
    expectListingInStep(*client);
    expectNoDescriptorLeft(std::move(client), peer, 1, baseline);
}

} // namespace
