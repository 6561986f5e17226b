// Stopping transfers, continuing downloads, and connections the server has closed.
#include <chrono>
#include <memory>
#include <semaphore>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "remote/transfercancellation.h"
#include "support/ftpfuturewait.h"
#include "support/ftpscriptedclient.h"
#include "support/ftpserverprocess.h"
#include "support/qtprinters.h"
#include "support/scriptedexchange.h"
#include "support/scriptedftppeer.h"
#include "support/testfiles.h"
#include "support/throttlingproxy.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

using Lines = QList<QByteArray>;

// The caller keeps its own reference to the token, so it can cancel after the options have been
// handed to the client. Everything else in the options stays at its default.
TransferOptions cancellable(const std::shared_ptr<TransferCancellation> &token)
{
    TransferOptions options;
    options.cancellation = token;
    return options;
}

// --- Cancel, against real servers through the proxy -------------------------------------

struct CancelCase
{
    const char *name;
    FtpServerProcess::Kind server;
    // True fetches the server's big.bin; false sends the local up.bin.
    bool download;
};

class CancelRunningTransfer : public testing::TestWithParam<CancelCase>
{
};

TEST_P(CancelRunningTransfer, StopsItAndLeavesTheConnectionUsable)
{
    FtpServerProcess server(GetParam().server);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // The client connects to the proxy instead of the server, which lets the test hold back data
    // in mid-transfer and read the commands that went past.
    ThrottlingProxy proxy(server.host(), server.port());
    QTemporaryDir local;
    const QString destination = local.filePath(QStringLiteral("big.bin"));
    // Far larger than the 300000 bytes the proxy lets through below, so the transfer cannot run to
    // its end before it is cancelled.
    const QByteArray remoteBytes = patterned(4000000, 'r');
    ASSERT_TRUE(
        writeFile(QDir(server.rootPath()).filePath(QStringLiteral("big.bin")), remoteBytes));
    // The old content at the destination is what shows, after the cancel, that an interrupted
    // download has not replaced or shortened an existing file.
    ASSERT_TRUE(writeFile(destination, "precious"));
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("up.bin")), remoteBytes));

    const auto client
        = FTPClient::create(proxy.host(), proxy.port(), server.user(), server.password());
    auto token = std::make_shared<TransferCancellation>();
    // The limit has to be in place before the transfer starts, or the data could all pass before
    // there is anything to cancel.
    proxy.limitData(300000);
    const bool download = GetParam().download;
    QFuture<void> transfer = download
        ? client->download(QStringLiteral("/big.bin"), destination, {}, cancellable(token))
        : client->upload(local.filePath(QStringLiteral("up.bin")), QStringLiteral("/up.bin"), {},
            cancellable(token));
    // Waiting until the allowance is used up makes the cancel hit a transfer that is already
    // moving data. Cancelling earlier would test the path that ScriptedCancel covers, where no
    // transfer command is sent.
    ASSERT_TRUE(proxy.waitUntilSpent()) << "the transfer never got under way";
    token->cancel();

    // The assertion that follows guards the dereference: a transfer that finished without an error
    // would leave this optional empty.
    const std::optional<FTPError> error = ftpErrorOf(transfer);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), FTPError::Case::cancelled)
        << error->errorDescription().toStdString();
    EXPECT_EQ(readFile(destination), QByteArray("precious"));
    // The two files are big.bin and up.bin, both written by the test itself. Hidden files are
    // listed as well, so that a part file whose name starts with a dot would raise the count.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no partial file is left beside the destination";
    // A download is caught reading, so its data connection is cut and ABOR ends it; an
    // upload may have handed every byte to the system already and be waiting for the
    // server's word, and then its control connection is cut instead.
    if (download) {
        EXPECT_TRUE(proxy.commands().contains("ABOR"));
    }

    // The next command gets its own reply, on this connection or a fresh one.
    proxy.unlimit();
    // A listing needs a data connection too, so the proxy's limit must be lifted first. A late
    // reply to the cancelled transfer, taken for the reply to this command, would spoil the result
    // here. The failure is checked before result() is called, because result() rethrows a stored
    // exception.
    const QFuture<QList<RemoteEntry>> listing = client->list();
    ASSERT_FALSE(failureOf(listing));
    QStringList names;
    for (const RemoteEntry &entry : listing.result())
        names.append(entry.name);
    EXPECT_TRUE(names.contains(QStringLiteral("big.bin")));
    // The same client now completes a full download, and this time "precious" is replaced by all
    // 4000000 bytes.
    EXPECT_FALSE(ftpErrorOf(client->download(QStringLiteral("/big.bin"), destination, {})));
    EXPECT_EQ(readFile(destination), remoteBytes);
}

// The case names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, CancelRunningTransfer,
    testing::Values(CancelCase {"PyftpdlibDownload", FtpServerProcess::Kind::pyftpdlib, true},
        CancelCase {"PyftpdlibUpload", FtpServerProcess::Kind::pyftpdlib, false},
        CancelCase {"VsftpdDownload", FtpServerProcess::Kind::vsftpd, true},
        CancelCase {"VsftpdUpload", FtpServerProcess::Kind::vsftpd, false}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Cancel, scripted ------------------------------------------------------------------

TEST(ScriptedCancel, ABeforeTheDataConnectionSendsNoTransferCommand)
{
    auto token = std::make_shared<TransferCancellation>();
    // Cancelled before the download is even asked for. The client still sends SIZE and PASV, and
    // stops before RETR.
    token->cancel();
    QTemporaryDir local;
    const Lines commands = scriptedExchange(
        [](ScriptedFtpConnection &conn) {
            conn.login();
            conn.answer("213 5");
            conn.answer(conn.openPassive());
            conn.serveUntilClosed();
        },
        [&](FTPClient &client) {
            EXPECT_EQ(descriptionOf(ftpErrorOf(client.download(QStringLiteral("f"),
                          local.filePath(QStringLiteral("f")), {}, cancellable(token)))),
                QStringLiteral("Cancelled"));
        });
    // RETR is missing from the list: the server is never asked to start a transfer that would then
    // have to be aborted.
    EXPECT_EQ(commands, afterLogin({"SIZE f", "PASV", "QUIT"}));
    EXPECT_TRUE(QDir(local.path()).isEmpty());
}

TEST(ScriptedCancel, AServerThatNeverAnswersAborIsLeftForAFreshConnection)
{
    auto token = std::make_shared<TransferCancellation>();
    // The script runs once for each connection, and index() tells the first from the one opened
    // after it. The token is declared before the peer and so outlives it, which the capture by
    // reference relies on.
    ScriptedFtpPeer peer([&token](ScriptedFtpConnection &conn) {
        conn.login();
        if (conn.index() == 0) {
            conn.answer("213 100000");
            conn.answer(conn.openPassive());
            conn.answer("150 Opening");
            conn.acceptData();
            // 1000 of the announced 100000 bytes arrive, so the client is still expecting data
            // when the script cancels on the next line. Cancelling from inside the script fixes
            // the moment: after RETR was answered and before the data ends.
            conn.sendData(QByteArray(1000, 'x'));
            token->cancel();
            // Reads ABOR and says nothing at all.
            conn.readCommand();
            // The second read holds the connection open without a reply. It yields no further
            // command, since the list expected for this connection ends with ABOR.
            conn.readCommand();
            return;
        }
        conn.answer("250 OK");
        conn.serveUntilClosed();
    });
    const auto client = clientOf(peer);
    QTemporaryDir local;
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->download(QStringLiteral("f"),
                  local.filePath(QStringLiteral("f")), {}, cancellable(token)))),
        QStringLiteral("Cancelled"));
    // The client must have given up on the silent connection by now: this command has to succeed,
    // and it is recorded on connection 1, not on connection 0.
    EXPECT_FALSE(ftpErrorOf(client->changeDirectory(QStringLiteral("/next"))));
    // The outcome does not matter here. Disconnecting ends the second script, which
    // waitForHandled(2) needs before the recorded commands are compared.
    ftpErrorOf(client->disconnect());
    ASSERT_TRUE(peer.waitForHandled(2));
    EXPECT_EQ(peer.commands(0), afterLogin({"SIZE f", "PASV", "RETR f", "ABOR"}));
    EXPECT_EQ(peer.commands(1), afterLogin({"CWD /next", "QUIT"}));
}

// --- Continuing a download ---------------------------------------------------------------

struct ResumeCase
{
    const char *name;
    // The reply to FEAT. When it is empty the script has no answer ready for FEAT, and the
    // expected commands must not contain it.
    QByteArray features;
    // How many bytes the part file holds before the download starts.
    qint64 kept;
    // What the client should send after logging in, in order, without the closing QUIT that the
    // test adds.
    Lines commands;
    // What the server puts on the data connection: the rest of the file after a REST, otherwise
    // the whole file.
    QByteArray sent;
};

class ScriptedResume : public testing::TestWithParam<ResumeCase>
{
};

TEST_P(ScriptedResume, ContinuesOnlyWhenTheServerOffersRestStream)
{
    const ResumeCase &c = GetParam();
    const QByteArray whole = "0123456789";
    QTemporaryDir local;
    const QString destination = local.filePath(QStringLiteral("f"));
    const QString partial = local.filePath(QStringLiteral(".f.part"));
    // Four kept bytes give "0123", a true beginning of the file. Twelve are more than the file
    // has, so the part is filled with 'k', which does not occur in the source and would show up in
    // the result if any of it survived.
    ASSERT_TRUE(
        writeFile(partial, c.kept <= whole.size() ? whole.left(c.kept) : QByteArray(c.kept, 'k')));
    TransferOptions options;
    options.partialPath = partial;
    const QByteArray features = c.features;
    const QByteArray sent = c.sent;
    const Lines commands = scriptedExchange(
        [features, sent](ScriptedFtpConnection &conn) {
            conn.login();
            conn.answer("213 10");
            // answer() consumes a command before it replies, so running it when no FEAT is due
            // would swallow PASV and put the script out of step.
            if (!features.isEmpty())
                conn.answer(features);
            conn.answer(conn.openPassive());
            // REST may or may not come before RETR. If it does, it gets its 350 and the next
            // command is read, so either way RETR has been consumed when "150 Opening" goes out.
            std::optional<QByteArray> next = conn.readCommand();
            if (next && next->startsWith("REST"))
                conn.reply("350 Restarting"), next = conn.readCommand();
            conn.reply("150 Opening");
            if (conn.acceptData()) {
                conn.sendData(sent);
                conn.closeData();
                conn.reply("226 Done");
            }
            conn.serveUntilClosed();
        },
        [&](FTPClient &client) {
            EXPECT_FALSE(
                ftpErrorOf(client.download(QStringLiteral("f"), destination, {}, options)));
        });
    EXPECT_EQ(commands, afterLogin(c.commands + Lines {"QUIT"}));
    // With REST 4 the kept "0123" is joined by "456789". Without REST all ten bytes are sent
    // again, and the old part has to be discarded, or the file would begin "01230123".
    EXPECT_EQ(readFile(destination), whole);
    EXPECT_FALSE(QFileInfo::exists(partial));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptedResume,
    testing::Values(
        ResumeCase {"Offered", "211-Features:\r\n MDTM\r\n REST STREAM\r\n SIZE\r\n211 End", 4,
            {"SIZE f", "FEAT", "PASV", "REST 4", "RETR f"}, "456789"},
        ResumeCase {"NotOffered", "211-Features:\r\n MDTM\r\n211 End", 4,
            {"SIZE f", "FEAT", "PASV", "RETR f"}, "0123456789"},
        ResumeCase {
            "NoFeat", "500 Unknown command", 4, {"SIZE f", "FEAT", "PASV", "RETR f"}, "0123456789"},
        ResumeCase {"NothingKept", "", 0, {"SIZE f", "PASV", "RETR f"}, "0123456789"},
        ResumeCase {"KeptMoreThanTheFileHas", "", 12, {"SIZE f", "PASV", "RETR f"}, "0123456789"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Continuing the destination itself ----------------------------------------------------

struct ContinueCase
{
    const char *name;
    bool upload;
    // The reply to FEAT; when it is empty, FEAT is refused with 550.
    QByteArray features;
    /// What the destination holds before: the local file, or the remote one.
    QByteArray kept;
    Lines commands;
    /// What the destination holds after.
    QByteArray result;
    // The full description of the expected error, or empty when the transfer should succeed.
    QString error;
};

class ScriptedContinue : public testing::TestWithParam<ContinueCase>
{
};

// The source is "0123456789" on the other side; the server answers what it is asked.
TEST_P(ScriptedContinue, KeepsTheDestinationsBytesAndSendsOnlyTheRest)
{
    const ContinueCase &c = GetParam();
    const QByteArray source = "0123456789";
    QTemporaryDir local;
    const QString localFile = local.filePath(QStringLiteral("f"));
    // The local file is the source of an upload but the destination of a download, so the kept
    // bytes go to the local side here or to the remote side below.
    ASSERT_TRUE(writeFile(localFile, c.upload ? source : c.kept));
    TransferOptions options;
    options.continueDestination = true;
    const QByteArray features = c.features;
    const bool upload = c.upload;
    // Shared between the script, which changes it on an upload, and the test, which reads it once
    // the exchange is over.
    auto remote = std::make_shared<QByteArray>(c.upload ? c.kept : source);
    QString error;
    const Lines commands = scriptedExchange(
        [features, upload, remote](ScriptedFtpConnection &conn) {
            conn.login();
            qint64 restart = 0;
            // This script answers whatever command comes, in any order, instead of following a
            // fixed sequence. The order is checked afterwards against the recorded commands.
            while (const std::optional<QByteArray> command = conn.readCommand()) {
                // An empty remote file falls through to the 550 at the end, which is how a server
                // that gives no size is played.
                if (command == "SIZE f" && !remote->isEmpty()) {
                    conn.reply("213 " + QByteArray::number(remote->size()));
                } else if (command == "FEAT" && !features.isEmpty()) {
                    conn.reply(features);
                } else if (command == "PASV") {
                    conn.reply(conn.openPassive());
                } else if (command->startsWith("REST ")) {
                    // "REST 4" leaves "4" after its first five characters. The offset then applies
                    // to the RETR or STOR that follows; without a REST it stays 0.
                    restart = command->mid(5).toLongLong();
                    conn.reply("350 Restarting");
                } else if (command == "RETR f" || command == "STOR f") {
                    conn.reply("150 Opening");
                    if (!conn.acceptData())
                        return;
                    // After REST 4 an upload keeps "abcd" and adds the received "456789". With the
                    // offset at 0 nothing is kept, so a STOR without REST replaces the file, as on
                    // a real server.
                    if (upload)
                        *remote = remote->left(restart) + conn.receiveData();
                    else
                        conn.sendData(remote->mid(restart));
                    // Closing the data connection is what marks the end of the file for a
                    // download, so it comes before the 226.
                    conn.closeData();
                    conn.reply("226 Done");
                } else if (command == "QUIT") {
                    conn.reply("221 Bye");
                    return;
                } else {
                    conn.reply("550 No");
                }
            }
        },
        [&](FTPClient &client) {
            const auto failure
                = ftpErrorOf(upload ? client.upload(localFile, QStringLiteral("f"), {}, options)
                                    : client.download(QStringLiteral("f"), localFile, {}, options));
            error = failure ? descriptionOf(failure) : QString();
        });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(commands, afterLogin(c.commands + Lines {"QUIT"}));
    // The destination is compared in the failing cases too, where it must still hold exactly what
    // it held before.
    EXPECT_EQ(c.upload ? *remote : readFile(localFile), c.result);
    EXPECT_EQ(
        QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("f")})
        << "no part file is left beside the destination";
}

// The two replies differ just in the REST STREAM line, so that line alone decides whether a
// transfer may be continued.
const QByteArray restStream = "211-Features:\r\n REST STREAM\r\n SIZE\r\n211 End";
const QByteArray noRestStream = "211-Features:\r\n SIZE\r\n211 End";
// Compared word for word with the client's description, so a change to the client's wording has to
// be made here as well.
const QString cannotContinue = QStringLiteral(
    "Transfer failed: The server cannot continue a transfer (it does not offer REST STREAM)");
const QString destinationLonger = QStringLiteral(
    "Transfer failed: The file at the destination is longer than the one to transfer");

// The kept bytes are letters while the source is digits, so the result shows which side each byte
// came from. A destination of ten bytes equals the source's size and succeeds after SIZE alone,
// although its content differs: lengths are compared, not contents. Twelve bytes against ten is an
// error, again without a transfer.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptedContinue,
    testing::Values(ContinueCase {"DownloadAfterTheKeptBytes", false, restStream, "abcd",
                        {"SIZE f", "FEAT", "PASV", "REST 4", "RETR f"}, "abcd456789", {}},
        ContinueCase {"DownloadWithoutRestStream", false, noRestStream, "abcd", {"SIZE f", "FEAT"},
            "abcd", cannotContinue},
        ContinueCase {"DownloadOntoAWholeFile", false, restStream, "abcdefghij", {"SIZE f"},
            "abcdefghij", {}},
        ContinueCase {"DownloadOntoALongerFile", false, restStream, "abcdefghijkl", {"SIZE f"},
            "abcdefghijkl", destinationLonger},
        ContinueCase {"DownloadOntoAnEmptyFile", false, noRestStream, "",
            {"SIZE f", "PASV", "RETR f"}, "0123456789", {}},
        ContinueCase {"UploadAfterTheKeptBytes", true, restStream, "abcd",
            {"SIZE f", "FEAT", "PASV", "REST 4", "STOR f"}, "abcd456789", {}},
        ContinueCase {"UploadWithoutRestStream", true, noRestStream, "abcd", {"SIZE f", "FEAT"},
            "abcd", cannotContinue},
        ContinueCase {
            "UploadOntoAWholeFile", true, restStream, "abcdefghij", {"SIZE f"}, "abcdefghij", {}},
        ContinueCase {"UploadOntoALongerFile", true, restStream, "abcdefghijkl", {"SIZE f"},
            "abcdefghijkl", destinationLonger},
        // Without the size, STOR would replace the file instead of continuing it.
        ContinueCase {"UploadWithoutASize", true, restStream, "", {"SIZE f"}, "",
            QStringLiteral("Transfer failed: The server did not give the size of the file to "
                           "continue")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ResumeAgainstServers, AFailedDownloadKeepsItsPartAndTheNextAttemptContinuesIt)
{
    // Both servers run inside one test, so the trace names the one that failed. A failed ASSERT
    // leaves the whole test, and the remaining server is then not tried.
    for (FtpServerProcess::Kind kind :
        {FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd}) {
        SCOPED_TRACE(kind == FtpServerProcess::Kind::vsftpd ? "vsftpd" : "pyftpdlib");
        FtpServerProcess server(kind);
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        ThrottlingProxy proxy(server.host(), server.port());
        const QByteArray remoteBytes = patterned(3000000, 'z');
        ASSERT_TRUE(
            writeFile(QDir(server.rootPath()).filePath(QStringLiteral("big.bin")), remoteBytes));
        QTemporaryDir local;
        const QString destination = local.filePath(QStringLiteral("big.bin"));
        TransferOptions options;
        options.partialPath = local.filePath(QStringLiteral(".big.bin.part"));
        const auto client
            = FTPClient::create(proxy.host(), proxy.port(), server.user(), server.password());

        // Here the proxy cuts the data connection once 1000000 of the 3000000 bytes have passed,
        // so the download fails by itself without a cancel.
        proxy.limitData(1000000, ThrottlingProxy::WhenSpent::cut);
        EXPECT_TRUE(
            ftpErrorOf(client->download(QStringLiteral("/big.bin"), destination, {}, options)));
        // Measured between the two attempts, because the exact number depends on how much reached
        // the disk before the cut. The second attempt must ask for precisely this offset.
        const qint64 kept = QFileInfo(options.partialPath).size();
        EXPECT_GT(kept, 0);
        EXPECT_LE(kept, 1000000);
        EXPECT_FALSE(QFileInfo::exists(destination));

        proxy.unlimit();
        QList<qint64> reports;
        EXPECT_FALSE(ftpErrorOf(client->download(
            QStringLiteral("/big.bin"), destination,
            [&reports](qint64 bytes, std::optional<qint64>) { reports.append(bytes); }, options)));
        EXPECT_EQ(readFile(destination), remoteBytes);
        EXPECT_FALSE(QFileInfo::exists(options.partialPath));
        ASSERT_FALSE(reports.isEmpty());
        // If 900000 bytes were kept, the first report must already be above 900000. A count that
        // started again from zero could begin lower.
        EXPECT_GT(reports.first(), kept) << "progress counts the bytes kept";
        EXPECT_TRUE(proxy.commands().contains("REST " + QByteArray::number(kept)));
        ftpErrorOf(client->disconnect());
    }
}

// --- A connection the server closed while idle ----------------------------------------

// The next operation opens the connection again, once, in the folder it was in (the last
// absolute CWD and the relative ones after it), whether the check or the operation finds it
// closed.
TEST(ScriptedClosedConnection, TheNextOperationReconnectsInTheSameFolder)
{
    const struct
    {
        const char *name;
        // The reply sent unasked before the connection closes; when it is empty the connection
        // ends without a word.
        QByteArray farewell;
        // Whether isConnectionOpen() is asked first, so that the check and not the operation is
        // what discovers the closed connection.
        bool checkedFirst;
    } cases[] = {
        {"idle timeout", "421 Timeout.", false},
        {"idle timeout, checked", "421 Timeout.", true},
        {"dropped socket", "", false},
        {"dropped socket, checked", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Signals that the first script has sent its last reply. It is declared outside the script
        // and before the peer, so it outlives the capture by reference.
        std::binary_semaphore closed(0);
        const QByteArray farewell = c.farewell;
        ScriptedFtpPeer peer([&closed, farewell](ScriptedFtpConnection &conn) {
            conn.login();
            if (conn.index() == 0) {
                conn.answer("250 OK");
                conn.answer("250 OK");
                conn.answer("250 OK");
                if (!farewell.isEmpty())
                    conn.reply(farewell);
                closed.release();
                return;
            }
            // The second connection expects two CWD commands to restore the folder, and then the
            // MKD, which 257 answers.
            for (const char *answer : {"250 OK", "250 OK", "257 Made"})
                conn.answer(answer);
            conn.serveUntilClosed();
        });
        const auto client = clientOf(peer);
        // "/a" is absolute and makes "/old" irrelevant, while "b" is relative to "/a". Restoring
        // the folder therefore takes CWD /a and CWD b, and not CWD /old.
        for (const char *folder : {"/old", "/a", "b"})
            EXPECT_FALSE(ftpErrorOf(client->changeDirectory(QString::fromUtf8(folder))));
        ASSERT_TRUE(closed.try_acquire_for(20s));
        // The first connection must be finished before the next operation starts, or MKD could
        // still be sent to a connection that is about to close.
        ASSERT_TRUE(peer.waitForHandled(1));
        if (c.checkedFirst) {
            EXPECT_FALSE(client->isConnectionOpen().result());
        }

        EXPECT_FALSE(ftpErrorOf(client->makeDirectory(QStringLiteral("x"))));
        ftpErrorOf(client->disconnect());
        ASSERT_TRUE(peer.waitForHandled(2));
        EXPECT_EQ(peer.commands(0), afterLogin({"CWD /old", "CWD /a", "CWD b"}));
        // MKD appears once, after the folder is restored. The first connection's list has no MKD
        // at all.
        EXPECT_EQ(peer.commands(1), afterLogin({"CWD /a", "CWD b", "MKD x", "QUIT"}));
    }
}

// A refused reconnect fails the operation with its reason, and the next one tries again;
// a folder that is gone fails it too, and nothing runs in another folder after that.
TEST(ScriptedClosedConnection, AFailedReconnectNeverRunsElsewhere)
{
    std::binary_semaphore closed(0);
    ScriptedFtpPeer peer([&closed](ScriptedFtpConnection &conn) {
        // The second connection refuses the login, so the greeting is written out by hand in place
        // of login(), and the first command gets the 530.
        if (conn.index() == 1) {
            conn.reply("220 Hello");
            conn.answer("530 No more logins");
            return;
        }
        conn.login();
        if (conn.index() == 0) {
            conn.answer("250 OK");
            conn.reply("421 Timeout.");
            closed.release();
            return;
        }
        // The third connection accepts the login but answers the CWD that should restore the
        // folder with 550.
        conn.answer("550 /a: No such directory");
        conn.serveUntilClosed();
    });
    const auto client = clientOf(peer);
    EXPECT_FALSE(ftpErrorOf(client->changeDirectory(QStringLiteral("/a"))));
    ASSERT_TRUE(closed.try_acquire_for(20s));
    ASSERT_TRUE(peer.waitForHandled(1));

    // Three identical calls meet three different states: a refused login on connection 1, a
    // missing folder on connection 2, and then a client that reports itself as not connected.
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->makeDirectory(QStringLiteral("x")))),
        QStringLiteral("Authentication failed: 530 No more logins"));
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->makeDirectory(QStringLiteral("x")))),
        QStringLiteral("Server error: 550 /a: No such directory"));
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->makeDirectory(QStringLiteral("x")))),
        QStringLiteral("Not connected to the server."));
    ftpErrorOf(client->disconnect());
    ASSERT_TRUE(peer.waitForHandled(3));
    // No MKD was sent after the failed CWD. Had it been, the folder would have been made in
    // whatever directory the login starts in.
    EXPECT_EQ(peer.commands(2), afterLogin({"CWD /a", "QUIT"}));
}

} // namespace
