/*
 * Runs the FTP client over TLS, first against real server processes and then against a scripted
 * peer whose handler plays the server's side step by step. Clients are built by tlsClient(), which
 * turns a Trust into configuration, and they log in with their first operation. In a scripted test
 * the client usually acts, then disconnects, then the test waits for the handler to end and only
 * afterwards compares the recorded commands and the variables the handler wrote. That order
 * matters, because a handler in serveUntilClosed() goes on as long as the client stays connected.
 */
#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include "ftp/ftpclient.h"
#include "ftp/private/clientfactory.h"
#include "remote/ftperror.h"
#include "support/ftpfuturewait.h"
#include "support/ftpscriptedclient.h"
#include "support/ftpserverprocess.h"
#include "support/peertls.h"
#include "support/qtprinters.h"
#include "support/scriptedexchange.h"
#include "support/scriptedftppeer.h"
#include "support/testcertificates.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

using Lines = QList<QByteArray>;

const TestCertificates &certificates()
{
    return TestCertificates::instance();
}

// By default the test authority is trusted and nothing is pinned. The two members are independent,
// and the tables below fill them by position: {false, {}} trusts neither, {true, fingerprint} has
// both an authority and a pin.
struct Trust
{
    bool testAuthority = true;
    std::optional<CertificateFingerprint> pinned;
};

// Goes through Private::ClientFactory because that takes the timeout, which the stalling tests cut
// to 300 ms.
std::shared_ptr<FTPClient> tlsClient(const QString &host, quint16 port, const QString &user,
    const QString &password, ConnectionSecurity security, const Trust &trust = {},
    std::chrono::milliseconds timeout = 10s)
{
    FTPClient::Configuration configuration;
    configuration.host = host;
    configuration.port = port;
    configuration.username = user;
    configuration.password = password;
    configuration.security = security;
    // Left out, the configuration keeps its default and a certificate signed by the test authority
    // counts as issued by an unknown one.
    if (trust.testAuthority)
        configuration.extraAuthoritiesFile = certificates().authorityFile();
    configuration.pinnedCertificate = trust.pinned;
    return Private::ClientFactory::create(configuration, timeout);
}

// The account must agree with tlsLoginLines(), which expects "USER user" and "PASS secret". The
// client insists on TLS, so the peer has to accept AUTH TLS or the connection fails.
std::shared_ptr<FTPClient> tlsClientOf(
    const ScriptedFtpPeer &peer, const Trust &trust = {}, std::chrono::milliseconds timeout = 10s)
{
    return tlsClient(peer.host(), peer.port(), QStringLiteral("user"), QStringLiteral("secret"),
        ConnectionSecurity::requireTLS, trust, timeout);
}

// The commands of a complete login, in the order the peer must see them. AUTH TLS precedes the
// name and password so that both travel encrypted; PBSZ 0 has to come before PROT P, which asks
// for encrypted data connections.
Lines tlsLoginLines()
{
    return {"AUTH TLS", "USER user", "PASS secret", "TYPE I", "PBSZ 0", "PROT P"};
}

// The array starts uninitialized, so the loop has to fill it completely. The global generator
// gives other bytes on each run.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// --- Real servers ---------------------------------------------------------------------------

struct ServerCase
{
    // Becomes part of the test's name, so it may hold no spaces or punctuation.
    const char *name;
    FtpServerProcess::Kind kind;
    bool tls12Only;
    // With implicit TLS the handshake starts as soon as the connection opens; without it the
    // client asks for TLS with AUTH TLS on a plain connection.
    bool implicit;
};

// Empty because the server depends on the parameters and is started in the test itself.
class RealTlsServer : public testing::TestWithParam<ServerCase>
{
};

// vsftpd refuses a data connection that does not resume the control connection's TLS
// session ("522 ... session reuse required"), so every transfer here also proves the reuse.
TEST_P(RealTlsServer, ListsUploadsAndDownloadsWholeFilesOverTls)
{
    const ServerCase &c = GetParam();
    const TestCertificates::Identity identity = certificates().trusted();
    FtpServerProcess server(c.kind, QStringLiteral("127.0.0.1"),
        FtpServerProcess::Tls {
            identity.certificateFile, identity.keyFile, c.tls12Only, c.implicit});
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // The client's security mode has to match the server's: an implicit server waits for a
    // handshake, while one reached with AUTH TLS greets in plain text first.
    const auto client = tlsClient(server.host(), server.port(), server.user(), server.password(),
        c.implicit ? ConnectionSecurity::implicitTLS : ConnectionSecurity::requireTLS);

    QTemporaryDir local;
    // 3 MiB fill exactly 192 TLS records of 16384 bytes; the 17 bytes on top need a short last
    // record, so losing the tail of the stream would be noticed.
    const QByteArray content = randomBytes(3 * 1024 * 1024 + 17);
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("up.bin")), content));
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->upload(
                  local.filePath(QStringLiteral("up.bin")), QStringLiteral("up.bin"), {}))),
        QStringLiteral("(no error)"));
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both arrays of 3 MB on a mismatch.
    EXPECT_TRUE(readFile(server.rootPath() + QStringLiteral("/up.bin")) == content);

    // Several data connections in a row, each resuming the same session.
    for (int round = 0; round < 3; ++round) {
        // Each round has its own target, so a file from an earlier round cannot make a later one
        // pass.
        const QString target = local.filePath(QStringLiteral("down%1.bin").arg(round));
        EXPECT_EQ(descriptionOf(ftpErrorOf(client->download(QStringLiteral("up.bin"), target, {}))),
            QStringLiteral("(no error)"));
        EXPECT_TRUE(readFile(target) == content);
    }
    QFuture<QList<RemoteEntry>> listing = client->list();
    ASSERT_EQ(descriptionOf(ftpErrorOf(listing)), QStringLiteral("(no error)"));
    // Exactly one entry, so neither the upload nor the downloads left anything else in the
    // listing.
    ASSERT_EQ(listing.result().size(), 1);
    EXPECT_EQ(listing.result().first().name, QStringLiteral("up.bin"));

    // With an empty file the data connection carries the handshake and the close but no content,
    // and it must still count as a complete transfer.
    const QByteArray empty;
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("empty")), empty));
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->upload(
                  local.filePath(QStringLiteral("empty")), QStringLiteral("empty"), {}))),
        QStringLiteral("(no error)"));
    EXPECT_EQ(readFile(server.rootPath() + QStringLiteral("/empty")), empty);
    ftpErrorOf(client->disconnect());
}

// vsftpd runs three times, with TLS 1.3 allowed, held to TLS 1.2, and with implicit TLS, since
// sessions are resumed differently in 1.2 and 1.3.
INSTANTIATE_TEST_SUITE_P(Servers, RealTlsServer,
    testing::Values(ServerCase {"vsftpdTls13", FtpServerProcess::Kind::vsftpd, false, false},
        ServerCase {"vsftpdTls12", FtpServerProcess::Kind::vsftpd, true, false},
        ServerCase {"vsftpdImplicit", FtpServerProcess::Kind::vsftpd, false, true},
        ServerCase {"pyftpdlib", FtpServerProcess::Kind::pyftpdlib, false, false}),
    [](const testing::TestParamInfo<ServerCase> &info) { return std::string(info.param.name); });

TEST(RealTlsServerRefusal, APlainClientOfATlsOnlyServerIsRefusedAtLogin)
{
    const TestCertificates::Identity identity = certificates().trusted();
    FtpServerProcess server(FtpServerProcess::Kind::vsftpd, QStringLiteral("127.0.0.1"),
        FtpServerProcess::Tls {identity.certificateFile, identity.keyFile});
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const auto client = tlsClient(
        server.host(), server.port(), server.user(), server.password(), ConnectionSecurity::plain);
    const std::optional<FTPError> error = ftpErrorOf(client->connect());
    ASSERT_TRUE(error.has_value());
    // The refusal comes as an ordinary FTP reply, so the test looks for the code 530 and leaves
    // the server's wording open.
    EXPECT_TRUE(error->errorDescription().contains(QStringLiteral("530")))
        << error->errorDescription().toStdString();
}

// --- Certificates -----------------------------------------------------------------------------

struct CertificateCase
{
    const char *name;
    // What the peer presents, which need not be what the client trusts or has pinned.
    TestCertificates::Identity served;
    // The name the client dials and checks the certificate against. The peer is reached on the
    // same machine either way.
    QString host;
    Trust trust;
    /// Empty when the connection is accepted.
    QString reason;
};

// Each row pairs a served certificate with what the client trusts. The pinned rows show that a
// matching pin is enough by itself, even for a self-signed or expired certificate, and that a pin
// which does not match refuses a certificate the authority would have accepted.
TEST(ScriptedTlsCertificates, OnlyATrustedOrPinnedCertificateGetsTheLogin)
{
    const TestCertificates &made = certificates();
    const CertificateCase cases[] = {
        {"signed by a trusted authority", made.trusted(), QStringLiteral("127.0.0.1"), {}, {}},
        {"signed, reached by name", made.trusted(), QStringLiteral("localhost"), {}, {}},
        {"authority not trusted", made.trusted(), QStringLiteral("127.0.0.1"), {false, {}},
            QStringLiteral("the certificate was issued by an unknown authority")},
        {"self-signed", made.selfSigned(), QStringLiteral("127.0.0.1"), {},
            QStringLiteral("the certificate is self-signed")},
        {"wrong name", made.wrongName(), QStringLiteral("127.0.0.1"), {},
            QStringLiteral("the certificate is not for 127.0.0.1")},
        {"wrong name by name", made.wrongName(), QStringLiteral("localhost"), {},
            QStringLiteral("the certificate is not for localhost")},
        {"expired", made.expired(), QStringLiteral("127.0.0.1"), {},
            QStringLiteral("the certificate has expired")},
        {"pinned self-signed", made.selfSigned(), QStringLiteral("127.0.0.1"),
            {false, TestCertificates::fingerprint(made.selfSigned())}, {}},
        {"pinned expired", made.expired(), QStringLiteral("127.0.0.1"),
            {true, TestCertificates::fingerprint(made.expired())}, {}},
        {"pinned certificate changed", made.selfSigned(), QStringLiteral("127.0.0.1"),
            {false, TestCertificates::fingerprint(made.trusted())},
            QStringLiteral("the certificate has changed since it was trusted")},
        // A pin trusts exactly one certificate, even over one the authorities vouch for.
        {"pinned, another trusted one served", made.trusted(), QStringLiteral("127.0.0.1"),
            {true, TestCertificates::fingerprint(made.selfSigned())},
            QStringLiteral("the certificate has changed since it was trusted")},
    };
    for (const CertificateCase &c : cases) {
        SCOPED_TRACE(c.name);
        const PeerTlsServer tls(c.served);
        QString serverName;
        // loginWithTls() gives false when the client breaks off, and then there is nothing more to
        // serve. The server name is fetched in both cases, because it is checked for refused
        // connections too.
        ScriptedFtpPeer peer([&](ScriptedFtpConnection &connection) {
            if (connection.loginWithTls(tls))
                connection.serveUntilClosed();
            serverName = connection.tlsServerName();
        });
        const auto client = tlsClient(c.host, peer.port(), QStringLiteral("user"),
            QStringLiteral("secret"), ConnectionSecurity::requireTLS, c.trust);
        const std::optional<FTPError> error = ftpErrorOf(client->connect());
        // Asked before the disconnect, while an accepted connection is still open. After a refusal
        // there is no connection, so the answer must be empty.
        QFuture<std::optional<ServerIdentity>> identity = client->serverIdentity();
        identity.waitForFinished();
        ftpErrorOf(client->disconnect());
        // serverName is written by the handler and is reliable only once the handler has ended.
        // The disconnect above has to come first: in the accepted cases the peer serves until the
        // client closes.
        ASSERT_TRUE(peer.waitForHandled(1));
        const CertificateFingerprint served = TestCertificates::fingerprint(c.served);
        if (c.reason.isEmpty()) {
            // The connection tells which certificate it is encrypted with, and why it is trusted.
            const std::optional<ServerIdentity> found = identity.result();
            ASSERT_TRUE(found.has_value());
            // The identity is a variant. get_if() gives a null pointer if it holds another kind
            // than a certificate, and the assertion stops the test before that pointer is used.
            const auto *accepted = std::get_if<CertificateInfo>(&*found);
            ASSERT_NE(accepted, nullptr);
            EXPECT_EQ(accepted->fingerprint, served);
            // A pin decides the wording: the expired certificate in the table passes because of
            // its pin, though the test authority is trusted in that row as well.
            EXPECT_EQ(accepted->reason,
                c.trust.pinned ? QStringLiteral("trusted by you for this site")
                               : QStringLiteral("verified by a trusted authority"));
        } else {
            EXPECT_FALSE(identity.result().has_value());
        }
        if (c.reason.isEmpty()) {
            EXPECT_EQ(descriptionOf(error), QStringLiteral("(no error)"));
            // The whole login has to be there, followed by the QUIT that the disconnect sends.
            EXPECT_EQ(peer.commands(0), tlsLoginLines() + Lines {"QUIT"});
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->errorCase(), FTPError::Case::tlsFailed);
            // The reason is placed in a fixed sentence, for example "TLS failed: the certificate
            // has expired. SHA-256 " and then the fingerprint of the served certificate, not of
            // the pinned one.
            EXPECT_EQ(error->errorDescription(),
                QStringLiteral("TLS failed: ") + c.reason + QStringLiteral(". SHA-256 ")
                    + served.text());
            // Nothing of the login reaches a server whose certificate was refused.
            EXPECT_EQ(peer.commands(0), Lines {"AUTH TLS"});
            const std::optional<CertificateInfo> info = error->certificate();
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->fingerprint, served);
            EXPECT_EQ(info->reason, c.reason);
            // In this table a refused row with a pin is one where the pin did not match, so having
            // a pin and having changed come to the same thing.
            EXPECT_EQ(info->changedSincePinned, c.trust.pinned.has_value());
            EXPECT_TRUE(info->subject.contains(QStringLiteral("O=Orvanta Test")))
                << info->subject.toStdString();
            EXPECT_TRUE(info->notBefore.isValid());
            EXPECT_LT(info->notBefore, info->notAfter);
        }
        // The host name goes with the handshake; an address does not.
        EXPECT_EQ(serverName, c.host == QStringLiteral("localhost") ? c.host : QString());
    }
}

TEST(ScriptedTlsCertificates, TheExpiredCertificateShowsItsPastValidity)
{
    const PeerTlsServer tls(certificates().expired());
    // The result of the handshake is ignored, because the client is expected to break it off.
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &c) { c.loginWithTls(tls); });
    const std::optional<FTPError> error = ftpErrorOf(tlsClientOf(peer)->connect());
    // Both parts are asserted together since the lines below dereference the error and its
    // certificate without asking again.
    ASSERT_TRUE(error.has_value() && error->certificate().has_value());
    EXPECT_LT(error->certificate()->notAfter, QDateTime::currentDateTimeUtc());
    // The issuer is the authority this client trusts, so the refusal comes from the dates and not
    // from an unknown issuer.
    EXPECT_EQ(
        error->certificate()->issuer, QStringLiteral("CN=Orvanta Test Authority, O=Orvanta Test"));
    EXPECT_EQ(error->certificate()->subject, QStringLiteral("CN=localhost, O=Orvanta Test"));
}

// --- Refusals and broken streams --------------------------------------------------------------

struct RefusalCase
{
    const char *name;
    // Plays one connection. Its steps must follow the client's commands in order, or both sides
    // would wait for each other.
    ScriptedFtpPeer::Handler server;
    // What the client is asked to do; it returns the error that the row compares.
    std::function<std::optional<FTPError>(FTPClient &)> exchange;
    // The exact commands the peer may have seen. A missing last command matters as much as a wrong
    // one, since it shows where the client stopped.
    Lines commands;
    QString error;
};

std::optional<FTPError> connectOnly(FTPClient &client)
{
    return ftpErrorOf(client.connect());
}

// Connects on its own first, so a row using it covers the login and, if that succeeds, the data
// connection.
std::optional<FTPError> listOnly(FTPClient &client)
{
    return ftpErrorOf(client.list());
}

TEST(ScriptedTlsRefusals, NoDowngradeAndNoCutStreamPassesForComplete)
{
    // Static, so that the handlers below can use it without a capture.
    static const PeerTlsServer tls(certificates().trusted());
    // Served on a data connection only, in the last row, where it differs from the certificate of
    // the control connection.
    static const PeerTlsServer otherTls(certificates().selfSigned());
    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("target"));
    const RefusalCase cases[] = {
        {"AUTH TLS refused",
            [](ScriptedFtpConnection &c) {
                // reply() speaks unasked, as a greeting does, while answer() responds to the
                // client's next command; the script keeps that difference throughout.
                c.reply("220 Ready");
                c.answer("500 AUTH not understood");
                c.serveUntilClosed();
            },
            connectOnly, {"AUTH TLS"},
            QStringLiteral("TLS failed: the server refused AUTH TLS: 500 AUTH not understood")},
        {"AUTH TLS answered with a login prompt",
            [](ScriptedFtpConnection &c) {
                c.reply("220 Ready");
                // 331 is not an error code, but it does not agree to TLS either. A client that
                // took it for a prompt would send the user name in plain text.
                c.answer("331 Password required");
                c.serveUntilClosed();
            },
            connectOnly, {"AUTH TLS"},
            QStringLiteral("TLS failed: the server refused AUTH TLS: 331 Password required")},
        {"plain text smuggled in behind the 234",
            [](ScriptedFtpConnection &c) {
                c.reply("220 Ready");
                c.readCommand();
                // Both lines go out in one piece, so the second can already be in the client's
                // buffer when the handshake should start. If it were kept, text sent unencrypted
                // would later count as a reply from inside TLS.
                c.send("234 Go ahead\r\n230 Logged in\r\n");
                c.serveUntilClosed();
            },
            connectOnly, {"AUTH TLS"},
            QStringLiteral("TLS failed: the server sent data before the TLS handshake")},
        {"PBSZ refused",
            [](ScriptedFtpConnection &c) {
                c.reply("220 Ready");
                c.answer("234 Go ahead");
                c.startTls(tls);
                c.answer("331 Password required");
                c.answer("230 Logged in");
                c.answer("200 Binary");
                // Reached after a successful login, yet the client must stop: without PBSZ 0 it
                // cannot ask for protected data, and PROT P is missing from the commands below.
                c.answer("502 PBSZ not implemented");
                c.serveUntilClosed();
            },
            listOnly, {"AUTH TLS", "USER user", "PASS secret", "TYPE I", "PBSZ 0"},
            QStringLiteral("TLS failed: the server refused PBSZ 0: 502 PBSZ not implemented")},
        {"PROT P refused",
            [](ScriptedFtpConnection &c) {
                c.reply("220 Ready");
                c.answer("234 Go ahead");
                c.startTls(tls);
                c.answer("331 Password required");
                c.answer("230 Logged in");
                c.answer("200 Binary");
                c.answer("200 PBSZ=0");
                // Without PROT P the listing would travel in plain text, so no FEAT, PASV or LIST
                // may follow this reply.
                c.answer("536 Requested PROT level not supported");
                c.serveUntilClosed();
            },
            listOnly, tlsLoginLines(),
            QStringLiteral(
                "TLS failed: the server refused PROT P: 536 Requested PROT level not supported")},
        {"download cut without the TLS close",
            [](ScriptedFtpConnection &c) {
                if (!c.loginWithTls(tls))
                    return;
                // Answers SIZE with 100 bytes, but only 40 are sent below. The missing TLS close
                // is what has to be reported.
                c.answer("213 100");
                c.answer(c.openPassive());
                // The client opens the data connection before it sends RETR, so it is accepted
                // here, ahead of the 150. The TLS handshake on it follows that reply.
                c.acceptData();
                c.answer("150 Sending");
                c.startDataTls(tls);
                c.sendData(QByteArray(40, 'x'));
                c.cutData();
                // The server claims success all the same. The client must not take the 226 as
                // proof that the file is whole.
                c.reply("226 Done");
                c.serveUntilClosed();
            },
            [&](FTPClient &client) {
                return ftpErrorOf(client.download(QStringLiteral("f"), target, {}));
            },
            tlsLoginLines() + Lines {"SIZE f", "PASV", "RETR f", "QUIT"},
            QStringLiteral("TLS failed: the data connection ended without the server's TLS close")},
        {"listing cut without the TLS close",
            [](ScriptedFtpConnection &c) {
                if (!c.loginWithTls(tls))
                    return;
                c.answerFeatureRequest();
                c.answer(c.openPassive());
                c.acceptData();
                c.answer("150 Listing");
                c.startDataTls(tls);
                // A complete, readable line: nothing in the text hints at a cut, so the missing
                // TLS close is the only sign that entries may be lacking.
                c.sendData("-rw-r--r-- 1 a b 5 Jan 01 2020 one\r\n");
                c.cutData();
                c.reply("226 Done");
                c.serveUntilClosed();
            },
            listOnly, tlsLoginLines() + Lines {"FEAT", "PASV", "LIST", "QUIT"},
            QStringLiteral("TLS failed: the data connection ended without the server's TLS close")},
        {"data connection with another certificate",
            [](ScriptedFtpConnection &c) {
                if (!c.loginWithTls(tls))
                    return;
                c.answerFeatureRequest();
                c.answer(c.openPassive());
                c.acceptData();
                c.answer("150 Listing");
                // The handshake itself can succeed; the fault is that the certificate is not the
                // one the control connection was accepted with.
                c.startDataTls(otherTls);
                // An orderly close, unlike cutData() in the rows above, so that the certificate is
                // the only thing wrong.
                c.closeData();
                c.reply("226 Done");
                c.serveUntilClosed();
            },
            listOnly, tlsLoginLines() + Lines {"FEAT", "PASV", "LIST", "QUIT"},
            QStringLiteral("TLS failed: the data connection presented another certificate than "
                           "the control connection")},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpPeer peer(c.server);
        const auto client = tlsClientOf(peer);
        const std::optional<FTPError> error = c.exchange(*client);
        ftpErrorOf(client->disconnect());
        ASSERT_TRUE(peer.waitForHandled(1));
        EXPECT_EQ(descriptionOf(error), c.error);
        // QUIT ends the rows where the login was completed. Where AUTH TLS, PBSZ or PROT was
        // refused, the connection is dropped without it.
        EXPECT_EQ(peer.commands(0), c.commands);
    }
    // Only the cut download writes to this path. The 40 bytes that did arrive must not show up as
    // a finished file.
    EXPECT_FALSE(QFile::exists(target));
}

// The server going away in the middle of a download, plain or over TLS, is said as that and
// how far the file got, never as a lost connection or a TLS fault; the part stays for a resume.
TEST(ScriptedHangUp, ADownloadWhoseServerGoesAwaySaysHowFarItGotAndKeepsThePart)
{
    static const PeerTlsServer tls(certificates().trusted());
    for (const bool overTls : {false, true}) {
        SCOPED_TRACE(overTls ? "TLS" : "plain");
        ScriptedFtpPeer peer([overTls](ScriptedFtpConnection &c) {
            // The comma expression runs the plain login and yields false, so the plain case goes
            // on; over TLS the handler leaves if the handshake failed.
            if (overTls ? !c.loginWithTls(tls) : (c.login(), false))
                return;
            // The sizes are worded in units of 1000: 262000 becomes 262 KB and the 98000 sent
            // below 98 KB. Counting in 1024 would give about 256 and 96.
            c.answer("213 262000");
            c.answer(c.openPassive());
            c.acceptData();
            c.answer("150 Sending");
            if (overTls)
                c.startDataTls(tls);
            c.sendData(QByteArray(98000, 'x'));
            // Both connections end at once, as when the server's process dies.
            c.cutData();
        });
        const auto client = overTls ? tlsClientOf(peer) : clientOf(peer);
        QTemporaryDir local;
        const QString destination = local.filePath(QStringLiteral("big.bin"));
        TransferOptions options;
        // The bytes are gathered in this file, so the destination need not exist before the
        // download is complete.
        options.partialPath = local.filePath(QStringLiteral(".big.bin.part"));
        const std::optional<FTPError> error
            = ftpErrorOf(client->download(QStringLiteral("big.bin"), destination, {}, options));
        ASSERT_TRUE(error.has_value());
        // The difference from the cut download above is the control connection: there it lived on
        // and sent a 226, here it ends too, so over TLS this is still transferFailed and not
        // tlsFailed.
        EXPECT_EQ(error->errorCase(), FTPError::Case::transferFailed);
        EXPECT_EQ(error->errorDescription(),
            QStringLiteral(
                "Transfer failed: the server closed the connection after 98 KB of 262 KB"));
        EXPECT_FALSE(QFile::exists(destination));
        // What was received must be kept in full, since a resume would continue from the length of
        // this file.
        EXPECT_EQ(readFile(options.partialPath), QByteArray(98000, 'x'));
        ftpErrorOf(client->disconnect());
    }
}

TEST(ScriptedTlsRefusals, AHandshakeThatNeverCompletesTimesOut)
{
    ScriptedFtpPeer peer([](ScriptedFtpConnection &c) {
        c.reply("220 Ready");
        // Agrees to TLS, but no startTls() follows, so the client's handshake gets no answer.
        c.answer("234 Go ahead");
        // Takes the client's handshake as text and never answers, until the client gives up.
        while (c.readCommand()) { }
    });
    // 300 ms keeps the wait short and appears in the message as 0.3 s. The client is a temporary
    // and is let go at the end of this statement, which lets the handler's loop finish.
    const std::optional<FTPError> error = ftpErrorOf(tlsClientOf(peer, {}, 300ms)->connect());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), FTPError::Case::tlsFailed);
    EXPECT_EQ(error->errorDescription(),
        QStringLiteral("TLS failed: the TLS handshake failed: Timed out after 0.3 s"));
    ASSERT_TRUE(peer.waitForHandled(1));
    // Only the first command is compared, because the handshake bytes read as text may be recorded
    // after it. value(0) gives an empty array if nothing was recorded, where an index would be out
    // of range.
    EXPECT_EQ(peer.commands(0).value(0), "AUTH TLS");
}

TEST(ScriptedTlsRefusals, ADataConnectionWhoseHandshakeStallsEndsTheSession)
{
    static const PeerTlsServer tls(certificates().trusted());
    ScriptedFtpPeer peer([](ScriptedFtpConnection &c) {
        if (!c.loginWithTls(tls))
            return;
        c.answerFeatureRequest();
        c.answer(c.openPassive());
        c.acceptData();
        c.answer("150 Listing");
        // No handshake on the data connection: only the control connection is served.
        while (c.readCommand()) { }
    });
    const auto client = tlsClientOf(peer, {}, 300ms);
    // The control connection is healthy here; the time runs out on the data connection alone, and
    // the whole session is given up for it.
    EXPECT_EQ(descriptionOf(ftpErrorOf(client->list())),
        QStringLiteral("TLS failed: the TLS handshake failed: Timed out after 0.3 s"));
    // The stalled peer is not waited for again: the control connection was closed.
    EXPECT_EQ(
        descriptionOf(ftpErrorOf(client->list())), QStringLiteral("Not connected to the server."));
    ftpErrorOf(client->disconnect());
    ASSERT_TRUE(peer.waitForHandled(1));
    // One FEAT, PASV and LIST: the second listing failed without sending anything on this
    // connection.
    EXPECT_EQ(peer.commands(0), tlsLoginLines() + Lines({"FEAT", "PASV", "LIST", "QUIT"}));
}

// --- Uploads and session reuse ----------------------------------------------------------------

class ScriptedTlsVersions : public testing::TestWithParam<int>
{
};

// The peer accepts an upload only when the data connection resumed the control connection's
// session and the client ended the stream with its TLS close.
TEST_P(ScriptedTlsVersions, UploadsResumeTheSessionAndEndWithTheTlsClose)
{
    // The parameter picks the TLS version of the peer, and the same object serves the control and
    // the data connections, as a session can only be resumed where it is known.
    const PeerTlsServer tls(certificates().trusted(), GetParam());
    // Filled by the handler, one slot per upload, and read after waitForHandled() has returned.
    QByteArray received[2];
    bool reused[2] = {false, false};
    bool closed[2] = {false, false};
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &c) {
        if (!c.loginWithTls(tls))
            return;
        // Two uploads in one login, so the second data connection has to resume the session as
        // well and not just the first.
        for (int i = 0; i < 2; ++i) {
            c.answer(c.openPassive());
            c.acceptData();
            c.answer("150 Ok to send data");
            if (!c.startDataTls(tls))
                return;
            // The stream has to be read to its end before it can be told whether it ended with the
            // TLS close.
            received[i] = c.receiveData();
            reused[i] = c.dataSessionReused();
            closed[i] = c.dataClosedWithTls();
            c.closeData();
            // A 451 makes the client's upload fail too, so a missing resumption or close shows up
            // in the error as well as in the flags.
            c.reply(reused[i] && closed[i] ? "226 Stored" : "451 Not like this");
        }
        c.serveUntilClosed();
    });
    QTemporaryDir local;
    // 200000 bytes are twelve full TLS records of 16384 and a last one of 3392, so the close has
    // to follow a partly filled record.
    const QByteArray content = randomBytes(200000);
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("f")), content));
    const auto client = tlsClientOf(peer);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(descriptionOf(ftpErrorOf(client->upload(
                      local.filePath(QStringLiteral("f")), QStringLiteral("f"), {}))),
            QStringLiteral("(no error)"));
    }
    ftpErrorOf(client->disconnect());
    ASSERT_TRUE(peer.waitForHandled(1));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(reused[i]);
        EXPECT_TRUE(closed[i]);
        // Compared as a plain condition, which keeps 200000 random bytes out of the failure
        // message.
        EXPECT_TRUE(received[i] == content);
    }
}

// 0 stands for no fixed version and is named Tls13 below. Both are run because TLS 1.3 hands out
// its session tickets after the handshake, where 1.2 settles the session within it.
INSTANTIATE_TEST_SUITE_P(Versions, ScriptedTlsVersions, testing::Values(TLS1_2_VERSION, 0),
    [](const testing::TestParamInfo<int> &info) {
        return std::string(info.param == TLS1_2_VERSION ? "Tls12" : "Tls13");
    });

} // namespace
