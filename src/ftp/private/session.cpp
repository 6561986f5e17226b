#include "ftp/private/session.h"

#include <cerrno>
#include <variant>

#include <QDeadlineTimer>
#include <QFile>

#include <unistd.h>

#include "common/bytecountformatter.h"
#include "ftp/private/certificatecheck.h"
#include "ftp/private/commandargument.h"
#include "ftp/private/hashreply.h"
#include "ftp/private/listingparser.h"
#include "ftp/private/loggedline.h"
#include "ftp/private/machinelisting.h"
#include "ftp/private/passivereply.h"
#include "ftp/private/sizereply.h"
#include "ftp/private/timereply.h"
#include "remote/engine/ioqueue.h"
#include "remote/engine/localtransferfile.h"
#include "remote/ftperror.h"
#include "remote/ratelimiter.h"
#include "remote/transfercancellation.h"

namespace Orvanta::Private {

namespace {

constexpr int drainMilliseconds = 2000;
constexpr int abortReplyMilliseconds = 1000;
constexpr qsizetype controlReadSize = 4096;
constexpr qsizetype dataReadSize = 65536;
constexpr qsizetype uploadPieceSize = 32768;

// "the server closed the connection after 98 KB of 262 KB"
QString closedAfterText(qint64 received, std::optional<qint64> total)
{
    if (!total)
        return QStringLiteral("the server closed the connection after %1")
            .arg(formatByteCount(received));
    return QStringLiteral("the server closed the connection after %1 of %2")
        .arg(formatByteCount(received), formatByteCount(*total));
}

} // namespace

Session::Session(const Configuration &configuration, std::chrono::milliseconds socketTimeout,
    const std::function<void()> &onGreeting, TransferCancellation *cancellation)
    : m_configuration(configuration)
    , m_socketTimeout(socketTimeout)
    , m_connectionNumber(nextConnectionNumber())
{
    checkArgument(QLatin1String("USER"), QLatin1String("user name"), m_configuration.username);
    checkArgument(QLatin1String("PASS"), QLatin1String("password"), m_configuration.password);
    // A file of authorities that cannot be read is reported before anything is sent.
    if (m_configuration.security != ConnectionSecurity::plain)
        m_tls = std::make_unique<TlsContext>(m_configuration.extraAuthoritiesFile);
    if (cancellation && cancellation->isCancelled())
        throw FTPError::cancelled();
    try {
        m_control = openConnection(m_configuration.host, m_configuration.port, m_socketTimeout);
    } catch (const SocketFailure &failure) {
        throw FTPError::connectionFailed(failure.message);
    }
    m_peer = peerAddress(m_control.descriptor());
    // Detached on every way out, before the descriptor is closed and could be reused.
    const auto detach = [cancellation] {
        if (cancellation)
            cancellation->detach();
    };
    try {
        if (cancellation && !cancellation->attach(m_control.descriptor()))
            throw FTPError::cancelled();
        const ConnectionSecurity security = m_configuration.security;
        if (security == ConnectionSecurity::implicitTLS)
            startControlTls();
        readReply();
        if (onGreeting)
            onGreeting();
        if (security == ConnectionSecurity::requireTLS) {
            requestTls();
            startControlTls();
        }
        login();
        if (m_tls)
            protectData();
        detach();
    } catch (...) {
        detach();
        closeControl();
        if (cancellation && cancellation->isCancelled())
            throw FTPError::cancelled();
        throw;
    }
}

Session::~Session()
{
    if (m_control.isOpen()) {
        write(QStringLiteral("QUIT"));
        closeControl();
    }
}

void Session::closeControl()
{
    m_control.sendTlsClose();
    m_control.close();
    m_reader.clear();
}

void Session::abandonControl()
{
    write(QStringLiteral("QUIT"));
    closeControl();
}

FTPError Session::dataChannelFailure(const QString &prefix, const SocketFailure &failure)
{
    // A peer that let the data channel stall is not waited for again on the control one.
    if (failure.timedOut)
        abandonControl();
    return FTPError::transferFailed(prefix + failure.message);
}

// A TLS stream that ends without the server's TLS close may have been cut short, so it is
// no end of the data.
qsizetype Session::readDataBlock(Socket &data, QByteArray &block)
{
    qsizetype received = 0;
    try {
        received = data.readSome(block.data(), block.size());
    } catch (const SocketFailure &failure) {
        throw dataChannelFailure(QStringLiteral("Read failed: "), failure);
    }
    if (received == 0 && data.wasCut())
        throw FTPError::tlsFailed(
            QStringLiteral("the data connection ended without the server's TLS close"));
    return received;
}

QString Session::readReply(std::optional<QDeadlineTimer> window)
{
    if (!m_control.isOpen())
        throw FTPError::notConnected();
    // Without a window the first byte may take one timeout, and a reply that has started
    // must be whole within one timeout of its start, however steadily its bytes come.
    QDeadlineTimer deadline = window.value_or(QDeadlineTimer(m_socketTimeout));
    bool started = window || m_reader.hasPendingInput();
    try {
        for (;;) {
            if (std::optional<QString> reply = m_reader.takeReply()) {
                for (const QString &line : reply->split(u'\n'))
                    report(ExchangeLine::Direction::received, line);
                return *reply;
            }
            char block[controlReadSize];
            const qsizetype received = m_control.readSome(block, sizeof block, deadline);
            if (received == 0)
                throw FTPError::notConnected();
            if (!started) {
                started = true;
                deadline = QDeadlineTimer(m_socketTimeout);
            }
            m_reader.feed(QByteArrayView(block, received));
        }
    } catch (const SocketFailure &failure) {
        closeControl();
        throw FTPError::connectionFailed(failure.message);
    } catch (const FTPError &) {
        closeControl();
        throw;
    }
}

void Session::write(const QString &line)
{
    if (!m_control.isOpen())
        return;
    report(ExchangeLine::Direction::sent, line);
    try {
        m_control.sendAll((line + QStringLiteral("\r\n")).toUtf8());
    } catch (const SocketFailure &) {
        closeControl();
    }
}

void Session::report(ExchangeLine::Direction direction, const QString &line) const
{
    if (!m_configuration.onExchange)
        return;
    m_configuration.onExchange(
        {m_connectionNumber, direction, loggedLine(line, m_configuration.password)});
}

QString Session::command(const QString &line, const QList<int> &expected)
{
    write(line);
    QString reply = readReply();
    const int code = replyCode(reply);
    if (expected.contains(code))
        return reply;
    if (code == 332 || code == 431 || code == 530)
        throw FTPError::authenticationFailed(reply);
    throw FTPError::serverError(reply);
}

void Session::login()
{
    const QString reply = command(QStringLiteral("USER ") + m_configuration.username, {331, 230});
    if (!reply.startsWith(u"230"))
        command(QStringLiteral("PASS ") + m_configuration.password, {230});
    command(QStringLiteral("TYPE I"), {200});
}

void Session::requestTls()
{
    write(QStringLiteral("AUTH TLS"));
    const QString reply = readReply();
    if (replyCode(reply) != 234)
        throw FTPError::tlsFailed(QStringLiteral("the server refused AUTH TLS: ") + reply);
    // Bytes that came before the handshake are not protected by it; a server (or someone
    // in between) that sends them could pass them off as replies from behind TLS.
    if (m_reader.hasPendingInput())
        throw FTPError::tlsFailed(QStringLiteral("the server sent data before the TLS handshake"));
}

namespace {

FTPError handshakeFailure(const SocketFailure &failure)
{
    return FTPError::tlsFailed(QStringLiteral("the TLS handshake failed: ") + failure.message);
}

} // namespace

void Session::startControlTls()
{
    try {
        m_control.startTls(m_tls->newControlStream(), m_configuration.host);
    } catch (const SocketFailure &failure) {
        throw handshakeFailure(failure);
    }
    m_certificate = checkPeerCertificate(
        m_control.tlsHandle(), m_configuration.host, m_configuration.pinnedCertificate);
}

void Session::protectData()
{
    for (const QString &line : {QStringLiteral("PBSZ 0"), QStringLiteral("PROT P")}) {
        write(line);
        const QString reply = readReply();
        if (replyCode(reply) != 200)
            throw FTPError::tlsFailed(
                QStringLiteral("the server refused ") + line + QStringLiteral(": ") + reply);
    }
}

void Session::startDataTls(Socket &data)
{
    try {
        data.startTls(m_tls->newDataStream(), m_configuration.host);
    } catch (const SocketFailure &failure) {
        // A peer that let the data channel stall is not waited for again on the control one.
        if (failure.timedOut)
            abandonControl();
        throw handshakeFailure(failure);
    }
    if (!m_certificate || peerFingerprint(data.tlsHandle()) != m_certificate->fingerprint)
        throw FTPError::tlsFailed(QStringLiteral(
            "the data connection presented another certificate than the control connection"));
}

void Session::finishDataTls(Socket &data)
{
    try {
        data.finishTls();
    } catch (const SocketFailure &failure) {
        throw dataChannelFailure(QStringLiteral("Write failed: "), failure);
    }
}

void Session::quit()
{
    if (!m_control.isOpen())
        return;
    write(QStringLiteral("QUIT"));
    try {
        readReply();
    } catch (const FTPError &) { }
    closeControl();
}

void Session::changeDirectory(const QString &path)
{
    command(QStringLiteral("CWD ") + path, {250});
}

void Session::makeDirectory(const QString &path)
{
    command(QStringLiteral("MKD ") + path, {257});
}

void Session::remove(const QString &path, bool isDirectory)
{
    command((isDirectory ? QStringLiteral("RMD ") : QStringLiteral("DELE ")) + path, {250});
}

void Session::rename(const QString &from, const QString &to)
{
    command(QStringLiteral("RNFR ") + from, {350});
    command(QStringLiteral("RNTO ") + to, {250});
}

void Session::changePermissions(const QString &path, int mode)
{
    try {
        command(QStringLiteral("SITE CHMOD %1 ").arg(mode, 3, 8, QLatin1Char('0')) + path, {200});
    } catch (const FTPError &error) {
        // Only "no such command" (500, 502, 504) means the server has no SITE CHMOD at all;
        // any other refusal is about this file, and the server's own reply says why.
        if (error.errorCase() == FTPError::Case::serverError) {
            const int code = replyCode(error.message());
            if (code == 500 || code == 502 || code == 504)
                throw FTPError::permissionsRefused();
        }
        throw;
    }
}

QDateTime Session::modificationTime(const QString &path)
{
    if (!features().offers(u"MDTM"))
        throw FTPError::notOffered(QStringLiteral("a file's modification time (MDTM)"));
    const QString reply = command(QStringLiteral("MDTM ") + path, {213});
    const std::optional<QDateTime> time = parseTimeReply(reply);
    if (!time)
        throw FTPError::invalidResponse(
            QStringLiteral("MDTM gave no time of the form YYYYMMDDHHMMSS: ") + reply);
    return *time;
}

void Session::setModificationTime(const QString &path, const QDateTime &time)
{
    if (!features().offers(u"MFMT"))
        throw FTPError::notOffered(QStringLiteral("setting a file's modification time (MFMT)"));
    command(QStringLiteral("MFMT ") + machineTime(time) + u' ' + path, {213});
}

std::optional<qint64> Session::remoteFileSize(const QString &path)
{
    try {
        return parseSizeReply(command(QStringLiteral("SIZE ") + path, {213}));
    } catch (const FTPError &) {
        return std::nullopt;
    }
}

const ServerFeatures &Session::features()
{
    if (!m_features) {
        try {
            m_features = ServerFeatures::fromReply(command(QStringLiteral("FEAT"), {211}));
        } catch (const FTPError &error) {
            // A server without FEAT says so with an error reply; anything else ends here.
            if (error.errorCase() != FTPError::Case::serverError)
                throw;
            m_features = ServerFeatures();
        }
    }
    return *m_features;
}

bool Session::supportsRestStream()
{
    return features().parameters(u"REST").compare(u"STREAM", Qt::CaseInsensitive) == 0;
}

std::optional<HashSupport> Session::offeredHash()
{
    const ServerFeatures &offered = features();
    return hashSupport(
        offered.offers(u"HASH"), offered.parameters(u"HASH"), offered.offers(u"XSHA256"));
}

std::optional<QString> Session::contentHashMethod()
{
    const std::optional<HashSupport> support = offeredHash();
    if (!support)
        return std::nullopt;
    return support->command == HashCommand::hash ? QStringLiteral("HASH SHA-256")
                                                 : QStringLiteral("XSHA256");
}

QByteArray Session::fileHash(const QString &path)
{
    const std::optional<HashSupport> support = offeredHash();
    if (!support)
        throw FTPError::notOffered(
            QStringLiteral("hashing a file (HASH with SHA-256, or XSHA256)"));
    std::optional<QByteArray> digest;
    if (support->command == HashCommand::hash) {
        if (!support->sha256Selected && !m_sha256Selected) {
            command(QStringLiteral("OPTS HASH SHA-256"), {200});
            m_sha256Selected = true;
        }
        digest = parseHashReply(command(QStringLiteral("HASH ") + path, {213}), path);
    } else {
        digest = parseXsha256Reply(command(QStringLiteral("XSHA256 ") + path, {213, 250}), path);
    }
    if (!digest)
        throw FTPError::invalidResponse(
            QStringLiteral("The reply is not the SHA-256 hash of ") + path);
    return *digest;
}

bool Session::continuesAfter(qint64 kept, std::optional<qint64> total)
{
    if (total && kept > *total)
        throw FTPError::transferFailed(
            QStringLiteral("The file at the destination is longer than the one to transfer"));
    if (total && kept == *total)
        return false;
    if (kept > 0 && !supportsRestStream())
        throw FTPError::transferFailed(QStringLiteral(
            "The server cannot continue a transfer (it does not offer REST STREAM)"));
    return true;
}

bool Session::peerHasClosed()
{
    if (!m_control.isOpen())
        return true;
    if (!m_reader.hasPendingInput() && !m_control.waitReadable(QDeadlineTimer(0)))
        return false;
    closeControl();
    return true;
}

Socket Session::openDataConnection()
{
    // A passive reply cannot name an IPv6 address, so an IPv6 control connection asks
    // with EPSV. Either way only the port is taken from the reply: the data connection goes
    // to the control connection's own peer, so a server cannot send the client elsewhere.
    const PassiveAddress address = m_peer.isIPv6
        ? parseExtendedPassiveMode(command(QStringLiteral("EPSV"), {229}))
        : parsePassiveMode(command(QStringLiteral("PASV"), {227}));
    try {
        return openConnection(m_peer.host, address.port, m_socketTimeout);
    } catch (const SocketFailure &failure) {
        if (failure.timedOut)
            abandonControl();
        throw FTPError::connectionFailed(failure.message);
    }
}

bool Session::withPassiveTransfer(const QString &transferCommand,
    const std::function<void(Socket &)> &body, TransferCancellation *cancellation, qint64 restartAt,
    Refusal refusal)
{
    Socket data = openDataConnection();
    if (cancellation && !cancellation->attach(data.descriptor()))
        throw FTPError::cancelled();
    // Declared after the socket, so a cancel can no longer reach it once it is closed.
    const struct Detach
    {
        TransferCancellation *cancellation;
        ~Detach()
        {
            if (cancellation)
                cancellation->detach();
        }
    } detach {cancellation};
    const auto cancelled = [cancellation] { return cancellation && cancellation->isCancelled(); };
    if (restartAt > 0)
        command(QStringLiteral("REST ") + QString::number(restartAt), {350});
    // A refusal is the whole answer to the command: nothing more is owed.
    try {
        command(transferCommand, {125, 150});
    } catch (const FTPError &error) {
        if (refusal == Refusal::isAnswer && error.errorCase() == FTPError::Case::serverError
            && replyCode(error.message()) / 100 == 5)
            return false;
        throw;
    }
    try {
        // The server starts TLS on the data connection once it has accepted the command.
        if (m_tls)
            startDataTls(data);
        body(data);
        if (cancelled())
            throw FTPError::cancelled();
        if (m_tls)
            finishDataTls(data);
    } catch (...) {
        if (cancellation)
            cancellation->detach();
        data.close();
        if (cancelled()) {
            abortTransfer();
            throw FTPError::cancelled();
        }
        drain();
        throw;
    }
    if (cancellation)
        cancellation->detach();
    data.close();
    // The data may all be on its way while the server has yet to confirm it: a cancel now
    // can only cut the control connection, which is then opened afresh.
    if (cancellation && !cancellation->attach(m_control.descriptor())) {
        closeControl();
        throw FTPError::cancelled();
    }
    QString reply;
    try {
        reply = readReply();
    } catch (const FTPError &) {
        if (cancelled())
            throw FTPError::cancelled();
        throw;
    }
    const int code = replyCode(reply);
    if (code != 226 && code != 250)
        throw FTPError::transferFailed(reply);
    return true;
}

void Session::abortTransfer()
{
    write(QStringLiteral("ABOR"));
    try {
        for (int owed = 2; owed > 0; --owed)
            readReply(QDeadlineTimer(abortReplyMilliseconds));
    } catch (const FTPError &) {
        // readReply has closed the connection: nothing late can be misread.
    }
}

void Session::drain()
{
    if (!m_control.isOpen())
        return;
    // The completion reply is owed: unless it comes whole within the window the replies are
    // out of step, and readReply() closes the connection on every failure.
    try {
        readReply(QDeadlineTimer(drainMilliseconds));
    } catch (const FTPError &) { }
}

std::optional<bool> Session::readListing(const QString &listCommand,
    const FTPClient::EntriesCallback &onEntries, ListingForm form, Refusal refusal)
{
    std::variant<ListingStream, MachineListingStream> stream;
    if (form == ListingForm::machine)
        stream.emplace<MachineListingStream>();
    const bool answered = withPassiveTransfer(
        listCommand,
        [&](Socket &data) {
            QByteArray block(dataReadSize, Qt::Uninitialized);
            qint64 total = 0;
            for (;;) {
                const qsizetype received = readDataBlock(data, block);
                total += received;
                if (total > maximumListingBytes)
                    throw FTPError::transferFailed(QStringLiteral("Listing too large"));
                const QList<RemoteEntry> entries = std::visit(
                    [&](auto &parser) {
                        return received > 0
                            ? parser.feed(QByteArrayView(block.constData(), received))
                            : parser.finish();
                    },
                    stream);
                if (!entries.isEmpty())
                    onEntries(entries);
                if (received == 0)
                    return;
            }
        },
        nullptr, 0, refusal);
    if (!answered)
        return std::nullopt;
    // A machine listing drops a line it cannot read; a listing for people stops there.
    const ListingStream *text = std::get_if<ListingStream>(&stream);
    return !(text && text->hasError());
}

bool Session::listsWithMachineListing()
{
    if (!features().offers(u"MLST"))
        return false;
    if (!m_machineFactsChosen) {
        m_machineFactsChosen = true;
        const QString facts = machineFactsToSwitchOn(features().parameters(u"MLST"));
        if (!facts.isEmpty()) {
            try {
                command(QStringLiteral("OPTS MLST ") + facts, {200});
            } catch (const FTPError &error) {
                // Refused: the listing gives the facts the server sends by itself.
                if (error.errorCase() != FTPError::Case::serverError)
                    throw;
            }
        }
    }
    return true;
}

std::optional<bool> Session::readAnyListing(
    bool includeHidden, const FTPClient::EntriesCallback &onEntries, ListingChoice choice)
{
    // MLSD lists every name, those starting with "." too. Where it is refused, LIST is
    // asked, which then gives the listing or the server's own reason.
    if (choice == ListingChoice::mostExact && listsWithMachineListing()) {
        if (const std::optional<bool> valid = readListing(
                QStringLiteral("MLSD"), onEntries, ListingForm::machine, Refusal::isAnswer))
            return valid;
    }
    std::optional<bool> valid;
    if (includeHidden && !m_refusesListAll) {
        valid = readListing(
            QStringLiteral("LIST -a"), onEntries, ListingForm::forPeople, Refusal::isAnswer);
        m_refusesListAll = !valid;
    }
    if (!valid)
        valid = readListing(QStringLiteral("LIST"), onEntries, ListingForm::forPeople);
    return valid;
}

QList<RemoteEntry> Session::list(bool includeHidden, ListingChoice choice)
{
    QList<RemoteEntry> whole;
    const auto collect = [&whole](const QList<RemoteEntry> &entries) {
        if (whole.size() + entries.size() > maximumListingEntries)
            throw FTPError::transferFailed(QStringLiteral("Listing too large"));
        whole.append(entries);
    };
    return *readAnyListing(includeHidden, collect, choice) ? whole : QList<RemoteEntry>();
}

void Session::listInBatches(const FTPClient::EntriesCallback &onEntries)
{
    readAnyListing(false, onEntries, ListingChoice::mostExact);
}

void Session::upload(const QString &localPath, const QString &remotePath,
    const FTPClient::ProgressCallback &onProgress, const TransferOptions &options)
{
    // The local file is opened and checked before the server is asked to store anything,
    // so a vanished file or a folder never truncates a remote file of the same name.
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
    const LocalFile file = openUploadSource(localPath);
    const std::optional<qint64> total = file.size();
    qint64 restartAt = 0;
    if (options.continueDestination) {
        // Without the size there, STOR would replace the file rather than continue it.
        const std::optional<qint64> kept = remoteFileSize(remotePath);
        if (!kept)
            throw FTPError::transferFailed(
                QStringLiteral("The server did not give the size of the file to continue"));
        restartAt = *kept;
        if (!continuesAfter(restartAt, total)) {
            if (onProgress)
                onProgress(*total, total);
            return;
        }
        if (::lseek(file.fd(), restartAt, SEEK_SET) < 0)
            throw LocalReadError(systemMessage(errno));
    }

    withPassiveTransfer(
        QStringLiteral("STOR ") + remotePath,
        [&](Socket &data) {
            char piece[uploadPieceSize];
            qint64 sent = restartAt;
            for (;;) {
                const ssize_t read = ::read(file.fd(), piece, sizeof piece);
                if (read < 0)
                    throw LocalReadError(systemMessage(errno));
                if (read == 0)
                    return;
                if (options.rateLimiter)
                    options.rateLimiter->take(read, options.cancellation.get());
                try {
                    data.sendAll(QByteArrayView(piece, read));
                } catch (const SocketFailure &failure) {
                    throw dataChannelFailure(QStringLiteral("Write failed: "), failure);
                }
                sent += read;
                if (onProgress)
                    onProgress(sent, total);
            }
        },
        options.cancellation.get(), restartAt);
}

void Session::download(const QString &remotePath, const QString &localPath,
    const FTPClient::ProgressCallback &onProgress, const TransferOptions &options)
{
    std::optional<qint64> total
        = options.knownSize ? options.knownSize : remoteFileSize(remotePath);
    // The bytes go to a partial file beside the destination, which replaces the
    // destination only when the server confirms the transfer, so on any failure the
    // destination stays as it was.
    DownloadFile file(localPath, options.partialPath, options.continueDestination);
    qint64 restartAt = file.existingBytes();
    if (options.continueDestination) {
        if (!continuesAfter(restartAt, total)) {
            if (onProgress)
                onProgress(restartAt, total);
            return;
        }
    } else if (restartAt > 0 && !(total && restartAt <= *total && supportsRestStream())) {
        restartAt = 0;
    }
    qint64 received = 0;
    bool dataStarted = false;
    bool dataCut = false;
    try {
        withPassiveTransfer(
            QStringLiteral("RETR ") + remotePath,
            [&](Socket &data) {
                file.open(restartAt);
                QByteArray block(dataReadSize, Qt::Uninitialized);
                received = restartAt;
                dataStarted = true;
                for (;;) {
                    qsizetype count = 0;
                    try {
                        count = readDataBlock(data, block);
                    } catch (const FTPError &) {
                        dataCut = data.wasCut();
                        throw;
                    }
                    if (count == 0)
                        return;
                    if (options.rateLimiter)
                        options.rateLimiter->take(count, options.cancellation.get());
                    writeAll(file.handle(), block.constData(), count);
                    received += count;
                    if (onProgress)
                        onProgress(received, total);
                }
            },
            options.cancellation.get(), restartAt);
    } catch (const FTPError &error) {
        // A cancelled download is not continued later.
        if (error.errorCase() == FTPError::Case::cancelled)
            file.discard();
        // The server went away in the middle (both its connections ended, the data one
        // without its TLS close or the control one before the completion reply): that, and
        // how far the file got, is what happened. A TLS stream cut on a connection that is
        // still up stays a TLS failure.
        const bool serverGone = dataStarted && !m_control.isOpen()
            && (error.errorCase() == FTPError::Case::notConnected
                || (error.errorCase() == FTPError::Case::tlsFailed && dataCut));
        if (serverGone)
            throw FTPError::transferFailed(closedAfterText(received, total));
        throw;
    }
    // A data connection that ended short of the size the server gave was cut, even when
    // the server, having handed everything to its own side, reports success. A size from a
    // listing may be older than the file: the server is asked then, and a file that shrank
    // to what arrived is whole.
    if (total && received < *total && options.knownSize
        && remoteFileSize(remotePath) == std::optional(received))
        total = received;
    if (total && received < *total)
        throw FTPError::transferFailed(
            QStringLiteral("The data connection closed after %1 of %2 bytes")
                .arg(received)
                .arg(*total));
    file.commit();
}

} // namespace Orvanta::Private
