#include "ftp/private/session.h"

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QDeadlineTimer>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ftp/ftperror.h"
#include "ftp/private/certificatecheck.h"
#include "ftp/private/commandargument.h"
#include "ftp/private/listingparser.h"
#include "ftp/private/localfilemode.h"
#include "ftp/private/passivereply.h"
#include "ftp/private/sizereply.h"

namespace Orvanta::Private {

namespace {

constexpr int drainMilliseconds = 2000;
constexpr qsizetype controlReadSize = 4096;
constexpr qsizetype dataReadSize = 65536;
constexpr qsizetype uploadPieceSize = 32768;

QString systemMessage(int error)
{
    return QString::fromUtf8(std::strerror(error));
}

// A local file descriptor closed on every way out; a close error is ignored.
class LocalFile final
{
public:
    explicit LocalFile(int fd)
        : m_fd(fd)
    { }
    ~LocalFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LocalFile(const LocalFile &) = delete;
    LocalFile &operator=(const LocalFile &) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Writes a block to a local file; the failure's text is the system's own. Signals are
// blocked on the I/O thread, so no call is cut short.
void writeAll(int fd, const char *bytes, qsizetype length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(length));
        if (written < 0)
            throw FTPError::localFileError(systemMessage(errno));
        bytes += written;
        length -= written;
    }
}

} // namespace

Session::Session(const Configuration &configuration, std::chrono::milliseconds socketTimeout)
    : m_configuration(configuration)
    , m_socketTimeout(socketTimeout)
{
    checkArgument(QLatin1String("USER"), QLatin1String("user name"), m_configuration.username);
    checkArgument(QLatin1String("PASS"), QLatin1String("password"), m_configuration.password);
    // A file of authorities that cannot be read is reported before anything is sent.
    if (m_configuration.security != ConnectionSecurity::plain)
        m_tls = std::make_unique<TlsContext>(m_configuration.extraAuthoritiesFile);
    try {
        m_control = openConnection(m_configuration.host, m_configuration.port, m_socketTimeout);
    } catch (const SocketFailure &failure) {
        throw FTPError::connectionFailed(failure.message);
    }
    m_peer = peerAddress(m_control.descriptor());
    try {
        const ConnectionSecurity security = m_configuration.security;
        if (security == ConnectionSecurity::implicitTLS)
            startControlTls();
        readReply();
        if (security == ConnectionSecurity::requireTLS) {
            requestTls();
            startControlTls();
        }
        login();
        if (m_tls)
            protectData();
    } catch (...) {
        closeControl();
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
            if (std::optional<QString> reply = m_reader.takeReply())
                return *reply;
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
    try {
        m_control.sendAll((line + QStringLiteral("\r\n")).toUtf8());
    } catch (const SocketFailure &) {
        closeControl();
    }
}

QString Session::command(const QString &line, const QList<int> &expected)
{
    write(line);
    const QString reply = readReply();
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

void Session::startControlTls()
{
    m_control.startTls(m_tls->newControlStream(), m_configuration.host);
    checkPeerCertificate(
        m_control.tlsHandle(), m_configuration.host, m_configuration.pinnedCertificate);
    m_serverCertificate = peerFingerprint(m_control.tlsHandle());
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
    data.startTls(m_tls->newDataStream(), m_configuration.host);
    if (peerFingerprint(data.tlsHandle()) != m_serverCertificate)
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

std::optional<qint64> Session::remoteFileSize(const QString &path)
{
    try {
        return parseSizeReply(command(QStringLiteral("SIZE ") + path, {213}));
    } catch (const FTPError &) {
        return std::nullopt;
    }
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

void Session::withPassiveTransfer(
    const QString &transferCommand, const std::function<void(Socket &)> &body)
{
    Socket data = openDataConnection();
    // A refusal is the whole answer to the command: nothing more is owed.
    command(transferCommand, {125, 150});
    try {
        // The server starts TLS on the data connection once it has accepted the command.
        if (m_tls)
            startDataTls(data);
        body(data);
        if (m_tls)
            finishDataTls(data);
    } catch (...) {
        data.close();
        drain();
        throw;
    }
    data.close();
    const QString reply = readReply();
    const int code = replyCode(reply);
    if (code != 226 && code != 250)
        throw FTPError::transferFailed(reply);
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

bool Session::readListing(const FTPClient::EntriesCallback &onEntries)
{
    ListingStream stream;
    withPassiveTransfer(QStringLiteral("LIST"), [&](Socket &data) {
        QByteArray block(dataReadSize, Qt::Uninitialized);
        qint64 total = 0;
        for (;;) {
            const qsizetype received = readDataBlock(data, block);
            total += received;
            if (total > maximumListingBytes)
                throw FTPError::transferFailed(QStringLiteral("Listing too large"));
            const QList<RemoteEntry> entries = received > 0
                ? stream.feed(QByteArrayView(block.constData(), received))
                : stream.finish();
            if (!entries.isEmpty())
                onEntries(entries);
            if (received == 0)
                return;
        }
    });
    return !stream.hasError();
}

QList<RemoteEntry> Session::list()
{
    QList<RemoteEntry> whole;
    const bool valid = readListing([&whole](const QList<RemoteEntry> &entries) {
        if (whole.size() + entries.size() > maximumListingEntries)
            throw FTPError::transferFailed(QStringLiteral("Listing too large"));
        whole.append(entries);
    });
    return valid ? whole : QList<RemoteEntry>();
}

void Session::listInBatches(const FTPClient::EntriesCallback &onEntries)
{
    readListing(onEntries);
}

void Session::upload(const QString &localPath, const QString &remotePath,
    const FTPClient::ProgressCallback &onProgress)
{
    // The local file is opened and checked before the server is asked to store anything,
    // so a vanished file or a folder never truncates a remote file of the same name.
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
    const LocalFile file(
        ::open(QFile::encodeName(localPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd() < 0)
        throw FTPError::localFileError(systemMessage(errno));
    struct stat status = {};
    if (::fstat(file.fd(), &status) != 0)
        throw FTPError::localFileError(systemMessage(errno));
    if (!S_ISREG(status.st_mode))
        throw FTPError::localFileError(S_ISDIR(status.st_mode)
                ? systemMessage(EISDIR)
                : localPath + QStringLiteral(" is not a regular file"));
    const std::optional<qint64> total = qint64(status.st_size);

    withPassiveTransfer(QStringLiteral("STOR ") + remotePath, [&](Socket &data) {
        char piece[uploadPieceSize];
        qint64 sent = 0;
        for (;;) {
            const ssize_t read = ::read(file.fd(), piece, sizeof piece);
            if (read < 0)
                throw LocalReadError(systemMessage(errno));
            if (read == 0)
                return;
            try {
                data.sendAll(QByteArrayView(piece, read));
            } catch (const SocketFailure &failure) {
                throw dataChannelFailure(QStringLiteral("Write failed: "), failure);
            }
            sent += read;
            if (onProgress)
                onProgress(sent, total);
        }
    });
}

void Session::download(const QString &remotePath, const QString &localPath,
    const FTPClient::ProgressCallback &onProgress)
{
    const std::optional<qint64> total = remoteFileSize(remotePath);
    // The bytes go to a temporary file beside the destination, which replaces the
    // destination only when the server confirms the transfer; on any failure the
    // temporary file is discarded and the destination stays as it was.
    QSaveFile file(localPath);
    file.setDirectWriteFallback(false);
    withPassiveTransfer(QStringLiteral("RETR ") + remotePath, [&](Socket &data) {
        if (!file.open(QIODevice::WriteOnly))
            throw FTPError::localFileError(QStringLiteral("Could not create file at ") + localPath);
        applyDestinationMode(file.handle(), localPath);
        QByteArray block(dataReadSize, Qt::Uninitialized);
        qint64 received = 0;
        for (;;) {
            const qsizetype count = readDataBlock(data, block);
            if (count == 0)
                return;
            writeAll(file.handle(), block.constData(), count);
            received += count;
            if (onProgress)
                onProgress(received, total);
        }
    });
    if (!file.commit())
        throw FTPError::localFileError(file.errorString());
}

} // namespace Orvanta::Private
