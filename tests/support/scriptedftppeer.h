#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace Orvanta::Testing {

class PeerTlsServer;
class PeerTlsStream;
class ScriptedFtpPeer;

/// @brief One accepted control connection of a ScriptedFtpPeer, driven by the test's
/// handler on the peer's own thread. Every command line read is recorded with the peer.
/// Reads give up after 20 seconds so that a broken test fails instead of hanging.
class ScriptedFtpConnection final
{
public:
    ScriptedFtpConnection(ScriptedFtpPeer &peer, int index, int fd);
    ~ScriptedFtpConnection();

    ScriptedFtpConnection(const ScriptedFtpConnection &) = delete;
    ScriptedFtpConnection &operator=(const ScriptedFtpConnection &) = delete;

    /// Sends the bytes exactly as given.
    void send(QByteArrayView bytes);
    /// Sends the line followed by CR LF.
    void reply(QByteArrayView line);
    /// The next command line without its CR LF; nothing once the client has closed.
    std::optional<QByteArray> readCommand();
    /// Reads one command and answers it with the line; false when none came.
    bool answer(QByteArrayView reply);
    /// Greeting 220, USER answered 331, PASS 230, TYPE I 200.
    void login();
    /// The features of a server without MLSD, as FEAT lists them (one " NAME" line each).
    static constexpr char withoutMachineListing[] = " EPSV\r\n PASV\r\n SIZE\r\n";
    /// A 211 reply to FEAT listing @p features (lines of " NAME parameters" with CR LF).
    void answerFeatures(QByteArrayView features);
    /// Reads one command (the FEAT a connection's first listing asks) and answers it with
    /// the 211 reply listing @p features; false when none came.
    bool answerFeatureRequest(QByteArrayView features = withoutMachineListing);
    /// Answers a PASV (naming @p addressNumbers, as openPassive) and the LIST after it:
    /// "150", @p listing on the data connection, "226". A FEAT before the PASV is answered
    /// as a server without MLSD. False when the client went away.
    bool serveListing(QByteArrayView listing, QByteArrayView addressNumbers = {});
    /// Greeting 220, AUTH TLS answered 234 and the handshake, then login(), PBSZ 0 and
    /// PROT P answered 200; false when the handshake failed.
    bool loginWithTls(const PeerTlsServer &server);
    /// The server's side of the TLS handshake on the control connection, after a 234.
    bool startTls(const PeerTlsServer &server);
    /// The host name the client sent in its handshake, empty when none.
    QString tlsServerName() const;
    /// Answers every further command with "502 Not here" until the client closes, except
    /// QUIT, answered "221 Bye" before closing.
    void serveUntilClosed();
    /// Sends nothing and waits for the client to close the connection: true when it did,
    /// false when it sent something or the peer gave up waiting first.
    bool waitForClientClose();

    /// Listens for one data connection on the peer's address and returns a 227 reply
    /// naming it, or naming the given four address numbers instead.
    QByteArray openPassive(QByteArrayView addressNumbers = {});
    /// Same, with the 229 reply "(|||port|)".
    QByteArray openExtendedPassive();
    /// Waits for the client's data connection; false when none came.
    bool acceptData();
    /// The server's side of the TLS handshake on the accepted data connection.
    bool startDataTls(const PeerTlsServer &server);
    /// True when the data connection's handshake resumed the control connection's session.
    bool dataSessionReused() const { return m_dataSessionReused; }
    /// False when the client closed the data connection before all of it was sent.
    bool sendData(QByteArrayView bytes);
    /// Everything the client sends on the data connection until it closes it.
    QByteArray receiveData();
    /// True when the client ended the last TLS data stream with its TLS close.
    bool dataClosedWithTls() const { return m_dataClosedWithTls; }
    /// Closes the data connection, with this side's TLS close on a TLS stream.
    void closeData();
    /// Closes the data connection without a TLS close, as an attacker cutting it would.
    void cutData();

    int index() const { return m_index; }

private:
    quint16 listenForData();

    ScriptedFtpPeer &m_peer;
    int m_index;
    int m_fd;
    int m_dataListenFD = -1;
    int m_dataFD = -1;
    QByteArray m_buffer;
    std::unique_ptr<PeerTlsStream> m_controlTls;
    std::unique_ptr<PeerTlsStream> m_dataTls;
    bool m_dataSessionReused = false;
    bool m_dataClosedWithTls = false;
};

/// @brief A scripted FTP server on a loopback address and an ephemeral port, running on its
/// own thread so that the blocking engine can be driven directly from the test. Each
/// accepted connection is handed, in turn, to the handler together with its index; the
/// peer records every command line it receives.
class ScriptedFtpPeer final
{
public:
    using Handler = std::function<void(ScriptedFtpConnection &)>;

    explicit ScriptedFtpPeer(
        Handler handler, const QString &listenAddress = QStringLiteral("127.0.0.1"));
    /// Stops accepting, cuts a connection still being served and joins the thread.
    ~ScriptedFtpPeer();

    ScriptedFtpPeer(const ScriptedFtpPeer &) = delete;
    ScriptedFtpPeer &operator=(const ScriptedFtpPeer &) = delete;

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    /// Waits (20 seconds at most) until the handler has returned for count connections.
    bool waitForHandled(int count);
    /// Connections accepted so far.
    int connectionCount() const;
    /// The command lines received on one connection, in order.
    QList<QByteArray> commands(int connection) const;

private:
    friend class ScriptedFtpConnection;

    void run();
    void record(int connection, const QByteArray &line);

    Handler m_handler;
    QString m_host;
    quint16 m_port = 0;
    int m_listenFD = -1;
    int m_wakePipe[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<QList<QByteArray>> m_commands;
    int m_handled = 0;
    int m_activeFD = -1;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Orvanta::Testing
