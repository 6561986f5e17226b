#include "orvanta-ftp/toolrunner.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

#include <QCoroTask>

#include "engines/remoteclientfactory.h"
#include "orvanta-ftp/entryformat.h"
#include "orvanta-ftp/futurewait.h"
#include "orvanta-ftp/interruption.h"
#include "orvanta-ftp/passwordinput.h"
#include "orvanta-ftp/progressbar.h"
#include "orvanta-ftp/synccommand.h"
#include "orvanta-ftp/treetransfer.h"
#include "remote/failuretext.h"
#include "remote/ftperror.h"
#include "remote/ratelimiter.h"
#include "remote/remoteclient.h"
#include "transfers/timekeeping.h"

using namespace Qt::StringLiterals;

namespace Orvanta::Tool {

namespace {

/// Writes the text to standard output at once; false with errno set when it would not take it.
bool writeOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0;
}

void transfer(const std::shared_ptr<RemoteClient> &client, const CommandLine &line)
{
    ProgressBar bar(::isatty(STDERR_FILENO) == 1);
    auto progress = [&bar](qint64 bytes, std::optional<qint64> total) { bar.update(bytes, total); };
    TransferOptions options;
    if (line.limitRate > 0) {
        options.rateLimiter = std::make_shared<RateLimiter>();
        options.rateLimiter->setBytesPerSecond(line.limitRate);
    }
    try {
        if (line.command == u"get")
            wait(client->download(line.arguments[0], line.arguments[1], progress, options));
        else
            wait(client->upload(line.arguments[0], line.arguments[1], progress, options));
    } catch (...) {
        bar.finish();
        throw;
    }
    bar.finish();
    if (!line.keepTimes)
        return;
    const bool download = line.command == u"get";
    const TimeKeeping kept = download
        ? QCoro::waitFor(keepDownloadedTime(client, line.arguments[0], line.arguments[1]))
        : QCoro::waitFor(keepUploadedTime(client, line.arguments[0], line.arguments[1]));
    // The file is there all the same: said, and not a failure.
    if (kept) {
        const QString text = (download ? u"orvanta-ftp: %1 was downloaded, but its modification "
                                         "time was not kept: %2\n"_s
                                       : u"orvanta-ftp: %1 was uploaded, but its modification "
                                         "time was not kept: %2\n"_s)
                                 .arg(escapedForTerminal(line.arguments[download ? 1 : 0]),
                                     escapedForTerminal(*kept));
        std::fflush(stdout);
        std::fputs(text.toUtf8().constData(), stderr);
    }
}

/// Runs the command; outputError gets the errno of a write to standard output that failed.
/// A folder transfer sets the status itself.
void perform(const std::shared_ptr<RemoteClient> &client, const CommandLine &line, int &outputError,
    int &status)
{
    const QString &command = line.command;
    if (command == u"ls") {
        if (!line.arguments.isEmpty())
            wait(client->changeDirectory(line.arguments[0]));
        // Printed as parsed, so a huge listing is never held whole; once standard output
        // takes no more (a reader that has seen enough), the listing stops at once.
        wait(client->listInBatches([&outputError](const QList<RemoteEntry> &entries) {
            QString lines;
            for (const RemoteEntry &entry : entries)
                lines += entryLine(entry) + u'\n';
            if (!writeOut(lines)) {
                outputError = errno;
                throw FTPError::localFileError(
                    u"standard output: "_s + QString::fromLocal8Bit(std::strerror(outputError)));
            }
        }));
    } else if (command == u"sync") {
        status = runSync(client, line);
    } else if (line.recursive) {
        status = runTreeTransfer(client, line);
    } else if (command == u"get" || command == u"put") {
        transfer(client, line);
    } else if (command == u"mv") {
        wait(client->rename(line.arguments[0], line.arguments[1]));
    } else if (command == u"rm" || command == u"rmdir") {
        wait(client->remove(line.arguments[0], command == u"rmdir"));
    } else if (command == u"mkdir") {
        wait(client->makeDirectory(line.arguments[0]));
    }
}

void printFailure(const std::exception_ptr &failure)
{
    // The text may quote the server: escaped like names, it cannot drive the terminal.
    const QByteArray text = escapedForTerminal(failureText(failure)).toUtf8() + '\n';
    std::fflush(stdout);
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

/// The key, the known-hosts files and the host key of the command line. The password read
/// from standard input also opens an encrypted key. Orvanta's own known-hosts file is read,
/// never written: a key trusted with --host-key holds for this run only.
void configureSsh(RemoteClient::Configuration &configuration, const CommandLine &line)
{
    configuration.identityFile = line.identityFile;
    configuration.keyPassphrase = configuration.password;
    configuration.knownHostsFiles
        = QStringList {line.knownHostsFile.isEmpty() ? QDir::homePath() + u"/.ssh/known_hosts"_s
                                                     : line.knownHostsFile,
            u"/etc/ssh/ssh_known_hosts"_s};
    configuration.ownKnownHostsFile
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + u"/Orvanta/known_hosts"_s;
    configuration.trustedHostKey = line.hostKey;
    configuration.rememberTrustedHostKey = false;
}

} // namespace

int runCommand(const CommandLine &line)
{
    std::shared_ptr<RemoteClient> client;
    int outputError = 0;
    std::exception_ptr closedOutput;
    int status = 0;
    try {
        const QString password
            = line.passwordFromStdin ? passwordFromInput(STDIN_FILENO) : QString();
        RemoteClient::Configuration configuration;
        configuration.host = line.host;
        configuration.port = line.port;
        configuration.username = line.user;
        configuration.password = password;
        configuration.security = line.security;
        configuration.extraAuthoritiesFile = line.caFile;
        configuration.pinnedCertificate = line.pin;
        configuration.protocol = line.protocol;
        if (line.protocol == RemoteProtocol::sftp)
            configureSsh(configuration, line);
        client = createRemoteClient(configuration);
        // No explicit connect: each operation checks its arguments before it connects, so
        // an argument that cannot be sent is refused without a connection.
        perform(client, line, outputError, status);
    } catch (...) {
        status = 1;
        if (outputError == EPIPE)
            closedOutput = std::current_exception();
        else
            printFailure(std::current_exception());
    }
    if (client)
        wait(client->disconnect());
    if (closedOutput) {
        // A closed pipe ends the tool the way it ends any other program; only where that
        // signal is ignored is it reported as a failure.
        std::raise(SIGPIPE);
        printFailure(closedOutput);
    }
    std::fflush(stdout);
    if (status == interruptedStatus)
        Interruption::endAsInterrupted();
    return status;
}

} // namespace Orvanta::Tool
