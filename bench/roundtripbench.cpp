// What a small file costs in commands, and a speed limit held over time, through the
// transfer queue against pyftpdlib on the loopback.
//
// usage: roundtripbench commands [FILES]
// Downloads and uploads a folder of FILES small files (20 by default) as folder batches, over
// FTP and over FTP with TLS, and prints the commands every file cost (each one a round trip),
// counted from the lines the engine sends, besides the logins and the folder walks.
//
// usage: roundtripbench relay FILES DELAY_RELAY
// Downloads and uploads a folder of FILES small files as folder batches, one file at a time,
// over FTP (pyftpdlib) and SFTP (the tests' sshd) through DELAY_RELAY (bench/delayrelay.py,
// 10 ms each way), and prints the time a file took, from one file done to the next, and that
// time in round trips of 20 ms.
//
// usage: roundtripbench limit BYTES_PER_SECOND SECONDS
// Downloads a file of SECONDS worth of bytes at the limit and prints the rate it moved at,
// timed from the first byte to the last.

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QSet>
#include <QUrl>

#include "folders/foldertransfers.h"
#include "engines/remoteclientfactory.h"
#include "ftp/ftpclient.h"
#include "support/ftpserverprocess.h"
#include "support/sshserverprocess.h"
#include "support/testcertificates.h"
#include "support/testfiles.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using Orvanta::Testing::FtpServerProcess;
using Orvanta::Testing::SshServerProcess;
using Orvanta::Testing::TestCertificates;

namespace {

/// Counts the commands sent, by their verb, on every connection of a configuration.
struct CommandCount
{
    std::mutex mutex;
    QHash<QString, int> byVerb;
    int total = 0;
};

std::shared_ptr<RemoteClient> clientOf(
    const FtpServerProcess &server, bool tls, const std::shared_ptr<CommandCount> &count)
{
    RemoteClient::Configuration configuration;
    configuration.host = server.host();
    configuration.port = server.port();
    configuration.username = server.user();
    configuration.password = server.password();
    if (tls) {
        configuration.security = ConnectionSecurity::requireTLS;
        configuration.extraAuthoritiesFile = TestCertificates::instance().authorityFile();
    }
    configuration.onExchange = [count](const ExchangeLine &line) {
        if (line.direction != ExchangeLine::Direction::sent)
            return;
        const std::lock_guard lock(count->mutex);
        ++count->byVerb[line.text.section(u' ', 0, 0)];
        ++count->total;
    };
    return FTPClient::create(std::move(configuration));
}

void waitFor(FolderTransfers &folders, TransferManager &manager, const QUuid &id)
{
    QEventLoop loop;
    const auto check = [&] {
        const TransferBatch *batch = folders.batch(id);
        if (batch && batch->isFinished() && manager.activeCount() == 0)
            loop.quit();
    };
    QObject::connect(&folders, &FolderTransfers::batchChanged, &loop, check);
    QObject::connect(&manager, &TransferManager::transfersChanged, &loop, check);
    check();
    loop.exec();
}

/// The commands one file cost: everything sent but the logins, the walks and the goodbyes.
double commandsPerFile(const CommandCount &count, int files)
{
    int perFile = count.total;
    for (const char *overhead : {"USER", "PASS", "TYPE", "AUTH", "PBSZ", "PROT", "QUIT", "CWD",
             "LIST", "MKD", "FEAT", "PWD"})
        perFile -= count.byVerb.value(QString::fromLatin1(overhead));
    // Each listing of a walk and each folder made costs its PASV too.
    perFile -= count.byVerb.value(QStringLiteral("LIST"));
    return double(perFile) / files;
}

QString breakdown(const CommandCount &count, int files)
{
    QStringList parts;
    for (const char *verb : {"SIZE", "PASV", "EPSV", "RETR", "STOR", "MDTM", "MFMT", "TYPE"})
        if (const int n = count.byVerb.value(QString::fromLatin1(verb)))
            parts.append(QStringLiteral("%1 %2")
                             .arg(QString::fromLatin1(verb))
                             .arg(double(n) / files, 0, 'g', 3));
    return parts.join(QStringLiteral(", "));
}

int measureCommands(int files)
{
    const auto identity = TestCertificates::instance().trusted();
    for (const bool tls : {false, true}) {
        FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib, QStringLiteral("127.0.0.1"),
            tls ? std::optional(FtpServerProcess::Tls {identity.certificateFile, identity.keyFile})
                : std::nullopt);
        if (!server.isRunning()) {
            std::fprintf(stderr, "%s\n", qPrintable(server.startError()));
            return 1;
        }
        QDir(server.rootPath()).mkpath(QStringLiteral("tree"));
        for (int i = 0; i < files; ++i)
            if (!Orvanta::Testing::writeFile(
                    server.rootPath() + QStringLiteral("/tree/f%1.bin").arg(i),
                    QByteArray(4096, 'x')))
                return 1;
        QDir(server.rootPath()).mkpath(QStringLiteral("up"));
        QTemporaryDir local;
        for (const bool download : {true, false}) {
            const auto count = std::make_shared<CommandCount>();
            TransferManager manager;
            FolderTransfers folders(manager);
            manager.setClient(clientOf(server, tls, count));
            const QUuid id = download
                ? folders.download(QStringLiteral("/"),
                    {RemoteEntry {QStringLiteral("tree"), RemoteEntry::Kind::directory}},
                    local.path())
                : folders.upload({local.filePath(QStringLiteral("tree"))}, QStringLiteral("/up"));
            waitFor(folders, manager, id);
            std::printf("%s %s: %.2f commands a file (%s)\n", tls ? "FTP over TLS" : "FTP",
                download ? "download" : "upload", commandsPerFile(*count, files),
                qPrintable(breakdown(*count, files)));
        }
    }
    return 0;
}

constexpr int relayDelayMilliseconds = 10;

/// bench/delayrelay.py in front of @p port; its port, or 0 when it did not start.
quint16 startRelay(QProcess &relay, const QString &script, quint16 port, bool plain)
{
    QStringList arguments {script, QString::number(port), QStringLiteral("--delay-ms"),
        QString::number(relayDelayMilliseconds)};
    if (plain)
        arguments.append(QStringLiteral("--plain"));
    relay.start(QStringLiteral("python3"), arguments);
    if (!relay.waitForStarted() || !relay.waitForReadyRead(10000))
        return 0;
    const QList<QByteArray> first = relay.readLine().trimmed().split(' ');
    return first.size() == 2 && first[0] == "port" ? quint16(first[1].toUInt()) : 0;
}

/// Milliseconds from the first file done to the last, over the files between them.
double millisecondsPerFile(FolderTransfers &folders, TransferManager &manager, const QUuid &id)
{
    QElapsedTimer clock;
    clock.start();
    QList<qint64> done;
    QSet<QUuid> counted;
    QObject::connect(&manager, &TransferManager::transferChanged, &manager, [&](int index) {
        const Transfer &transfer = manager.transferAt(index);
        if (transfer.status == Transfer::Status::completed && !counted.contains(transfer.id)) {
            counted.insert(transfer.id);
            done.append(clock.nsecsElapsed());
        }
    });
    waitFor(folders, manager, id);
    if (done.size() < 2)
        return 0;
    return double(done.last() - done.first()) / 1e6 / double(done.size() - 1);
}

int measureThroughRelay(int files, const QString &script)
{
    // Only the sshd's own user key: no agent of the user's takes part.
    ::unsetenv("SSH_AUTH_SOCK");
    for (const RemoteProtocol protocol : {RemoteProtocol::ftp, RemoteProtocol::sftp}) {
        const bool sftp = protocol == RemoteProtocol::sftp;
        std::optional<FtpServerProcess> ftpServer;
        std::optional<SshServerProcess> sshServer;
        RemoteClient::Configuration configuration;
        configuration.protocol = protocol;
        QString root;
        quint16 serverPort = 0;
        if (sftp) {
            sshServer.emplace();
            if (!sshServer->isRunning()) {
                std::fprintf(stderr, "%s\n", qPrintable(sshServer->startError()));
                return 1;
            }
            root = sshServer->rootPath();
            serverPort = sshServer->port();
            configuration.username = QString::fromLocal8Bit(qgetenv("USER"));
            if (configuration.username.isEmpty())
                configuration.username = QStringLiteral("root");
            configuration.identityFile = sshServer->userKey().privateKeyFile;
            // The relay's port is not the one the known-hosts file names.
            configuration.knownHostsFiles = QStringList();
            configuration.trustedHostKey = sshServer->hostKey().fingerprint;
        } else {
            ftpServer.emplace(FtpServerProcess::Kind::pyftpdlib);
            if (!ftpServer->isRunning()) {
                std::fprintf(stderr, "%s\n", qPrintable(ftpServer->startError()));
                return 1;
            }
            root = ftpServer->rootPath();
            serverPort = ftpServer->port();
            configuration.username = ftpServer->user();
            configuration.password = ftpServer->password();
        }
        QDir(root).mkpath(QStringLiteral("tree"));
        QDir(root).mkpath(QStringLiteral("up"));
        for (int i = 0; i < files; ++i)
            if (!Orvanta::Testing::writeFile(
                    root + QStringLiteral("/tree/f%1.bin").arg(i), QByteArray(4096, 'x')))
                return 1;
        QProcess relay;
        configuration.host = QStringLiteral("127.0.0.1");
        configuration.port = startRelay(relay, script, serverPort, sftp);
        if (configuration.port == 0) {
            std::fprintf(stderr, "the delaying relay did not start\n");
            return 1;
        }
        // Paths on the server: SFTP's are the sshd's local ones, FTP's below its root.
        const QString remote = sftp ? root : QStringLiteral("/");
        QTemporaryDir local;
        for (const bool download : {true, false}) {
            TransferManager manager;
            manager.setTransfersAtOnce(1);
            FolderTransfers folders(manager);
            manager.setClient(createRemoteClient(configuration));
            const QUuid id = download
                ? folders.download(remote,
                    {RemoteEntry {QStringLiteral("tree"), RemoteEntry::Kind::directory}},
                    local.path())
                : folders.upload({local.filePath(QStringLiteral("tree"))},
                    joinedRemotePath(remote, QStringLiteral("up")));
            const double perFile = millisecondsPerFile(folders, manager, id);
            const TransferBatch *batch = folders.batch(id);
            if (!batch || batch->state != TransferBatch::State::completed) {
                std::fprintf(stderr, "the batch did not complete\n");
                return 1;
            }
            std::printf("%s %s: %.1f ms a file, %.2f round trips\n", sftp ? "SFTP" : "FTP",
                download ? "download" : "upload", perFile,
                perFile / (2.0 * relayDelayMilliseconds));
        }
        relay.closeWriteChannel();
        relay.waitForFinished(10000);
    }
    return 0;
}

int measureLimit(qint64 bytesPerSecond, int seconds)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    if (!server.isRunning())
        return 1;
    const qint64 size = bytesPerSecond * seconds;
    if (!Orvanta::Testing::writeFile(
            server.rootPath() + QStringLiteral("/big.bin"), QByteArray(size, 'b')))
        return 1;
    QTemporaryDir local;
    TransferManager manager;
    manager.setSpeedLimits(bytesPerSecond, 0);
    manager.setClient(
        FTPClient::create(server.host(), server.port(), server.user(), server.password()));
    QElapsedTimer clock;
    qint64 firstBytes = 0;
    QObject::connect(&manager, &TransferManager::transferChanged, &manager, [&](int index) {
        const Transfer &transfer = manager.transferAt(index);
        if (!clock.isValid() && transfer.bytesTransferred > 0) {
            clock.start();
            firstBytes = transfer.bytesTransferred;
        }
    });
    manager.enqueue(Transfer(QUrl::fromLocalFile(local.filePath(QStringLiteral("big.bin"))),
        QStringLiteral("/big.bin"), Transfer::Direction::download));
    QEventLoop loop;
    QObject::connect(&manager, &TransferManager::transfersChanged, &loop, [&] {
        if (manager.activeCount() == 0)
            loop.quit();
    });
    loop.exec();
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    const double rate = double(size - firstBytes) / elapsed;
    std::printf("limit %lld B/s: %lld bytes in %.2f s, %.0f B/s, %+.2f %%\n",
        static_cast<long long>(bytesPerSecond), static_cast<long long>(size), elapsed, rate,
        (rate / double(bytesPerSecond) - 1) * 100);
    return manager.transferAt(0).status == Transfer::Status::completed ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == u"commands")
        return measureCommands(arguments.size() > 2 ? arguments[2].toInt() : 20);
    if (arguments.value(1) == u"relay" && arguments.size() > 3)
        return measureThroughRelay(arguments[2].toInt(), arguments[3]);
    if (arguments.value(1) == u"limit" && arguments.size() > 3)
        return measureLimit(arguments[2].toLongLong(), arguments[3].toInt());
    std::fprintf(stderr,
        "usage: roundtripbench commands [FILES] | relay FILES DELAY_RELAY"
        " | limit BYTES_PER_SECOND SECONDS\n");
    return 2;
}
