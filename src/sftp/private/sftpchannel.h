#pragma once

#include <chrono>

#include <QByteArray>
#include <QString>

#include <libssh/libssh.h>

namespace Orvanta::Private {

/// @brief SFTP packets over one SSH channel. A packet longer than Sftp::maximumPacketLength
/// or shorter than its type fails with FTPError::invalidResponse; every wait for the
/// server is bounded by the timeout of no progress. A failure of the channel throws
/// SftpChannel::Failure, which the caller words for what it was doing.
class SftpChannel final
{
public:
    struct Failure
    {
        QString message;
        bool timedOut = false;
    };

    SftpChannel(ssh_session session, ssh_channel channel, std::chrono::milliseconds timeout);

    void send(const QByteArray &packet);
    /// The next packet's body (its type first), waiting at most one timeout for each piece.
    QByteArray receive();
    /// Whether a whole packet is buffered or bytes wait on the channel; never blocks.
    bool hasInput();
    quint32 nextId() { return m_nextId++; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

private:
    Failure failure() const;

    ssh_session m_session;
    ssh_channel m_channel;
    std::chrono::milliseconds m_timeout;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    quint32 m_nextId = 1;
};

} // namespace Orvanta::Private
