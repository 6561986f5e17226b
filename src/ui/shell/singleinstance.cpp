/*
 * Lets a second start hand its request to the instance already running, over a local socket whose
 * name depends on the user's data directory. A start first calls forwardToRunningInstance(), and
 * calls listen() only when nobody answered. Each connection carries one line, which the listening
 * side turns into a signal.
 */
#include "ui/shell/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace Orvanta {

namespace {

const QByteArray newWindowMessage = QByteArrayLiteral("new-window\n");
// Followed by the address and a line feed; an address never holds a line break.
const QByteArray openAddressPrefix = QByteArrayLiteral("open ");
constexpr int connectTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{ }

QString SingleInstance::serverName()
{
    // The name is an absolute path, such as a runtime directory followed by "/orvanta-", 16 hex
    // digits and ".socket". The digits are the first 8 bytes of the hash, so starts with the same
    // data directory meet and others stay apart.
    QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeDir.isEmpty())
        runtimeDir = QDir::tempPath();
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QByteArray key
        = QCryptographicHash::hash(QDir::cleanPath(dataDir).toUtf8(), QCryptographicHash::Sha256)
              .toHex()
              .left(16);
    return runtimeDir + QLatin1String("/orvanta-") + QString::fromLatin1(key)
        + QLatin1String(".socket");
}

bool SingleInstance::forwardToRunningInstance(const QString &address)
{
    // A line feed ends the message, so an address containing a break would be cut short at the
    // other end.
    if (address.contains(u'\n') || address.contains(u'\r'))
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(
        address.isEmpty() ? newWindowMessage : openAddressPrefix + address.toUtf8() + '\n');
    // True means the bytes were written, not that the other instance has acted on them. Both waits
    // block the caller, for up to 2 seconds each.
    if (!socket.waitForBytesWritten(connectTimeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

// Call this only after forwarding found nobody: the retry removes the socket file, which would cut
// off an instance still listening there.
bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::handleNewConnection);
    if (m_server->listen(serverName()))
        return true;
    // Nobody answered on the socket, so it is left over from a run that ended abruptly.
    QLocalServer::removeServer(serverName());
    return m_server->listen(serverName());
}

void SingleInstance::handleNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line == newWindowMessage)
                Q_EMIT newWindowRequested();
            else if (line.startsWith(openAddressPrefix) && line.endsWith('\n'))
                Q_EMIT openAddressRequested(QString::fromUtf8(line.mid(
                    openAddressPrefix.size(), line.size() - openAddressPrefix.size() - 1)));
            socket->disconnectFromServer();
        });
    }
}

} // namespace Orvanta
