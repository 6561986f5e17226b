#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include "ftp/ftpclient.h"
#include "ftp/private/connection.h"
#include "ftp/private/hashreply.h"
#include "ftp/private/replyreader.h"
#include "ftp/private/serverfeatures.h"
#include "ftp/private/tlscontext.h"
#include "remote/certificateinfo.h"
#include "remote/exchangeline.h"
#include "remote/ftperror.h"
#include "remote/remoteentry.h"

namespace Orvanta::Private {

/// @brief One logged-in FTP control connection and every operation on it. Blocking and
/// not thread-safe: only FTPClient uses it, and only on the I/O queue.
///
/// After a read error, a timeout, an oversized reply or a failed write on the control
/// connection the socket is closed, and every later operation fails with notConnected,
/// so a reply that arrives late is never taken for the answer to another command.
///
/// With TLS, nothing of the login is sent before the server's certificate has passed the
/// checks, and no data connection is opened before the server has agreed to protect it:
/// a refusal fails the session, it never falls back to plain FTP.
class Session final
{
public:
    using Configuration = FTPClient::Configuration;

    /// Connects, reads the greeting and logs in; throws FTPError and leaves nothing open.
    /// @p onGreeting runs once the server has greeted, before the login. A cancel of
    /// @p cancellation cuts the connection while it logs in, which then fails with cancelled.
    explicit Session(const Configuration &configuration,
        std::chrono::milliseconds socketTimeout = defaultSocketTimeout,
        const std::function<void()> &onGreeting = {}, TransferCancellation *cancellation = nullptr);
    /// Sends QUIT without waiting for a reply when still open, then closes.
    ~Session();

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool isOpen() const noexcept { return m_control.isOpen(); }

    /// The certificate the connection is encrypted with; nothing for plain FTP.
    const std::optional<CertificateInfo> &serverCertificate() const { return m_certificate; }

    /// QUIT, read and ignore the reply, close. Never fails.
    void quit();

    /// Which listing command list() asks with.
    enum class ListingChoice {
        /// MLSD where FEAT offers MLST.
        mostExact,
        /// Always LIST: its lines show a link as a link, where many servers' MLSD describe
        /// it by its target.
        showingLinks,
    };

    /// The whole listing; more than maximumListingEntries entries end in transferFailed
    /// ("Listing too large"). With mostExact, where FEAT offers MLST, it is read with MLSD
    /// (every name, exact kinds and times); otherwise with LIST, and with @p includeHidden
    /// "LIST -a" asks for the names starting with "."; a server that refuses the option
    /// with a permanent reply is asked with plain LIST, now and for the rest of the session.
    QList<RemoteEntry> list(
        bool includeHidden = false, ListingChoice choice = ListingChoice::mostExact);
    /// The listing handed on a batch at a time as its lines arrive, never held whole.
    void listInBatches(const FTPClient::EntriesCallback &onEntries);
    void changeDirectory(const QString &path);
    void makeDirectory(const QString &path);
    void remove(const QString &path, bool isDirectory);
    void rename(const QString &from, const QString &to);
    void changePermissions(const QString &path, int mode);
    void upload(const QString &localPath, const QString &remotePath,
        const FTPClient::ProgressCallback &onProgress, const TransferOptions &options);
    void download(const QString &remotePath, const QString &localPath,
        const FTPClient::ProgressCallback &onProgress, const TransferOptions &options);
    /// MDTM's time of the file; notOffered where FEAT does not list MDTM, invalidResponse
    /// for a reply that is not a time.
    QDateTime modificationTime(const QString &path);
    /// MFMT with the time to the second; notOffered where FEAT does not list MFMT.
    void setModificationTime(const QString &path, const QDateTime &time);
    /// The size SIZE reports, or nothing on any failure.
    std::optional<qint64> remoteFileSize(const QString &path);
    /// What FEAT offers; asked once per connection. A server without FEAT offers nothing.
    const ServerFeatures &features();
    /// Whether FEAT lists REST STREAM.
    bool supportsRestStream();
    /// How fileHash() hashes on this server, in words; nothing where FEAT offers neither
    /// HASH with SHA-256 nor XSHA256.
    std::optional<QString> contentHashMethod();
    /// The SHA-256 digest of @p path by HASH (SHA-256 selected first, once) or XSHA256;
    /// throws notOffered where neither is offered, invalidResponse for a reply
    /// that is not the digest of @p path.
    QByteArray fileHash(const QString &path);
    /// Whether a transfer onto a destination holding @p kept bytes of a source of @p total
    /// has anything left to send; throws transferFailed when it cannot be continued.
    bool continuesAfter(qint64 kept, std::optional<qint64> total);
    /// True when the server has closed this idle connection (an unsolicited reply such as
    /// 421, end of stream, a reset); the connection is closed then, so that nothing it sent
    /// is ever read as the answer to a later command. Sends nothing.
    bool peerHasClosed();

    /// More listing bytes than this end in transferFailed ("Listing too large").
    static constexpr qint64 maximumListingBytes = qint64(256) * 1024 * 1024;
    /// A whole listing holds no more entries than this (about 300 MB of them).
    static constexpr qsizetype maximumListingEntries = 2000000;

private:
    enum class Refusal { fails, isAnswer };
    /// MLSD's facts, or the Unix and DOS lines of LIST.
    enum class ListingForm { machine, forPeople };

    /// One whole reply, its lines joined with "\n"; with a window, it must be whole before
    /// the window ends. Any failure closes the connection.
    QString readReply(std::optional<QDeadlineTimer> window = std::nullopt);
    /// Sends one command line; a failure is not reported here but closes the connection.
    void write(const QString &line);
    /// Tells the configuration's exchange callback of a line, secrets replaced.
    void report(ExchangeLine::Direction direction, const QString &line) const;
    /// Sends a line and returns the reply when its code is expected; otherwise throws
    /// authenticationFailed (332, 431, 530) or serverError with the reply.
    QString command(const QString &line, const QList<int> &expected);
    void login();
    /// A listing command, its entries handed on as they are parsed; false when the text of
    /// LIST was not valid UTF-8 (nothing was handed on after the fault).
    /// With Refusal::isAnswer, nothing when the server refused the command with a 5xx reply.
    std::optional<bool> readListing(const QString &listCommand,
        const FTPClient::EntriesCallback &onEntries, ListingForm form,
        Refusal refusal = Refusal::fails);
    /// Whether listings are read with MLSD: FEAT offers MLST. The first time, OPTS MLST
    /// switches on the facts an entry is read from where some are off.
    bool listsWithMachineListing();
    /// MLSD where offered, else LIST as list() describes; the result of readListing().
    std::optional<bool> readAnyListing(
        bool includeHidden, const FTPClient::EntriesCallback &onEntries, ListingChoice choice);
    /// How FEAT offers to hash a file with SHA-256, if at all.
    std::optional<HashSupport> offeredHash();
    /// AUTH TLS; anything but 234 ends the session before the login.
    void requestTls();
    /// The handshake on the control connection and the checks of the server's certificate.
    void startControlTls();
    /// PBSZ 0 and PROT P; a refusal ends the session before any data connection.
    void protectData();
    /// The handshake on a data connection, resuming the control connection's session.
    void startDataTls(Socket &data);
    /// After the body: this side's TLS close, then the rest of the server's stream.
    void finishDataTls(Socket &data);
    /// One read of a data socket; its failure is a failed transfer.
    qsizetype readDataBlock(Socket &data, QByteArray &block);
    /// The failure of a data socket; after a timeout the control connection is closed too.
    FTPError dataChannelFailure(const QString &prefix, const SocketFailure &failure);

    /// Opens the data connection, sends REST first when restartAt is not 0, then the
    /// transfer command, and runs body on the data connection. A cancel cuts the data
    /// connection; the transfer is then ended with ABOR and fails with cancelled. With
    /// Refusal::isAnswer, a permanent negative reply (5xx) to the transfer command returns
    /// false instead of throwing.
    bool withPassiveTransfer(const QString &transferCommand,
        const std::function<void(Socket &)> &body, TransferCancellation *cancellation = nullptr,
        qint64 restartAt = 0, Refusal refusal = Refusal::fails);
    /// After a cancel: ABOR, then the two replies owed (the transfer's and ABOR's), each
    /// within a second; a server that does not give them loses the connection instead.
    void abortTransfer();
    Socket openDataConnection();
    /// Reads the completion reply a failed transfer still owes, or closes the connection.
    void drain();
    void closeControl();
    /// Sends QUIT without waiting for its reply, then closes.
    void abandonControl();

    Configuration m_configuration;
    std::chrono::milliseconds m_socketTimeout;
    /// This connection's number in the exchange log.
    int m_connectionNumber = 0;
    Socket m_control;
    PeerAddress m_peer;
    ReplyReader m_reader;
    bool m_refusesListAll = false;
    bool m_machineFactsChosen = false;
    /// Present exactly when the site uses TLS.
    std::unique_ptr<TlsContext> m_tls;
    /// The certificate the control connection accepted; every data connection must
    /// present the same one.
    std::optional<CertificateInfo> m_certificate;
    std::optional<ServerFeatures> m_features;
    /// OPTS HASH SHA-256 has been answered on this connection.
    bool m_sha256Selected = false;
};

} // namespace Orvanta::Private
