#include "sftp/private/sftpchannel.h"

#include <QDeadlineTimer>

#include "remote/ftperror.h"
#include "sftp/private/sftpwire.h"
#include "sftp/private/sshconnection.h"

namespace Orvanta::Private {

namespace {

// libssh opens its receiving window to at least the size a read asks for: asking for twice
// what a transfer keeps in flight lets the server send all of it without waiting for the
// window, however long the round trip. The buffer keeps its room between reads.
constexpr qsizetype readSize = 5 * 1024 * 1024;

} // namespace

SftpChannel::SftpChannel(
    ssh_session session, ssh_channel channel, std::chrono::milliseconds timeout)
    : m_session(session)
    , m_channel(channel)
    , m_timeout(timeout)
{ }

SftpChannel::Failure SftpChannel::failure() const
{
    const QString text = QString::fromUtf8(ssh_get_error(m_session)).trimmed();
    return {text.isEmpty() ? QStringLiteral("The connection was closed") : text, false};
}

void SftpChannel::send(const QByteArray &packet)
{
    // A blocking write waits for the server's window within the session's timeout.
    const QDeadlineTimer deadline(m_timeout);
    const int written = ssh_channel_write(m_channel, packet.constData(), uint32_t(packet.size()));
    if (written == packet.size())
        return;
    if (deadline.hasExpired())
        throw Failure {timeoutText(m_timeout), true};
    throw failure();
}

bool SftpChannel::hasInput()
{
    if (m_buffer.size() - m_start >= 4)
        return true;
    return ssh_channel_poll(m_channel, 0) != 0;
}

QByteArray SftpChannel::receive()
{
    for (;;) {
        const qsizetype buffered = m_buffer.size() - m_start;
        if (buffered >= 4) {
            SftpReader header(QByteArrayView(m_buffer).sliced(m_start, 4));
            const quint32 length = header.u32();
            if (length == 0 || length > Sftp::maximumPacketLength)
                throw FTPError::invalidResponse(
                    QStringLiteral("The server sent an SFTP packet of %1 bytes").arg(length));
            if (buffered >= 4 + qsizetype(length)) {
                QByteArray body = m_buffer.sliced(m_start + 4, length);
                m_start += 4 + length;
                if (m_start == m_buffer.size()) {
                    m_buffer.resize(0);
                    m_start = 0;
                }
                return body;
            }
        }
        if (m_start > 0) {
            m_buffer.remove(0, m_start);
            m_start = 0;
        }
        const qsizetype used = m_buffer.size();
        m_buffer.resize(used + readSize);
        const int received = ssh_channel_read_timeout(
            m_channel, m_buffer.data() + used, uint32_t(readSize), 0, int(m_timeout.count()));
        m_buffer.resize(used + qMax(received, 0));
        if (received > 0)
            continue;
        if (received == 0 && !ssh_channel_is_eof(m_channel) && ssh_channel_is_open(m_channel))
            throw Failure {timeoutText(m_timeout), true};
        if (received == 0)
            throw Failure {QStringLiteral("The server closed the SFTP channel"), false};
        throw failure();
    }
}

} // namespace Orvanta::Private
