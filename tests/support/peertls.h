#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "support/testcertificates.h"

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;

namespace Orvanta::Testing {

/// @brief The server side of TLS for a scripted peer: one certificate, and a session cache
/// so that data connections can resume the control connection's session.
class PeerTlsServer final
{
public:
    /// @p highestVersion is an OpenSSL protocol version (TLS1_2_VERSION), 0 for the newest.
    explicit PeerTlsServer(const TestCertificates::Identity &identity, int highestVersion = 0);
    ~PeerTlsServer();

    PeerTlsServer(const PeerTlsServer &) = delete;
    PeerTlsServer &operator=(const PeerTlsServer &) = delete;

    SSL_CTX *context() const { return m_context; }

private:
    SSL_CTX *m_context;
};

/// @brief One server-side TLS stream on a blocking socket of a scripted peer.
class PeerTlsStream final
{
public:
    PeerTlsStream(const PeerTlsServer &server, int fd);
    ~PeerTlsStream();

    PeerTlsStream(const PeerTlsStream &) = delete;
    PeerTlsStream &operator=(const PeerTlsStream &) = delete;

    /// The handshake; false when it failed.
    bool accept();
    bool sessionReused() const;
    /// The text the client sent as its host name (SNI), empty when none.
    QString serverName() const;
    /// False when the stream would not take all of it.
    bool send(QByteArrayView bytes);
    /// Some bytes; empty at the end of the stream (see closedByPeer()).
    QByteArray receive();
    /// True once the client's TLS close has been read.
    bool closedByPeer() const { return m_closedByPeer; }
    /// Sends this side's TLS close.
    void close();

private:
    SSL *m_ssl;
    bool m_closedByPeer = false;
};

} // namespace Orvanta::Testing
