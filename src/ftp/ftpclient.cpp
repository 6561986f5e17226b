#include "ftp/ftpclient.h"

#include <utility>

#include "ftp/private/commandargument.h"
#include "ftp/private/connection.h"
#include "ftp/private/ioqueue.h"
#include "ftp/private/session.h"
#include "ftp/private/socketregistry.h"

namespace Orvanta {

using Private::checkArgument;
using Private::runOnIoQueue;

namespace {

QLatin1String pathRole()
{
    return QLatin1String("path");
}

} // namespace

std::shared_ptr<FTPClient> FTPClient::create(
    const QString &host, qint64 port, const QString &username, const QString &password)
{
    Configuration configuration;
    configuration.host = host;
    configuration.port = port;
    configuration.username = username;
    configuration.password = password;
    return create(std::move(configuration));
}

std::shared_ptr<FTPClient> FTPClient::create(Configuration configuration)
{
    return std::shared_ptr<FTPClient>(
        new FTPClient(std::move(configuration), Private::defaultSocketTimeout));
}

FTPClient::FTPClient(Configuration configuration, std::chrono::milliseconds socketTimeout)
    : m_configuration(std::move(configuration))
    , m_socketTimeout(socketTimeout)
{ }

FTPClient::~FTPClient() = default;

Private::Session &FTPClient::ensureSession()
{
    if (!m_session)
        m_session = std::make_unique<Private::Session>(m_configuration, m_socketTimeout);
    return *m_session;
}

// Every body holds its own reference to the client, so the client outlives the body even
// when every other reference is released while the body waits in the queue. Arguments are
// checked before the body touches the connection, so a refused argument sends nothing.

QFuture<void> FTPClient::connect()
{
    return runOnIoQueue([self = shared_from_this()] { self->ensureSession(); });
}

QFuture<void> FTPClient::disconnect()
{
    return runOnIoQueue([self = shared_from_this()] {
        if (self->m_session) {
            self->m_session->quit();
            self->m_session.reset();
        }
    });
}

QFuture<QList<RemoteEntry>> FTPClient::list()
{
    return runOnIoQueue([self = shared_from_this()] { return self->ensureSession().list(); });
}

QFuture<void> FTPClient::listInBatches(EntriesCallback onEntries)
{
    return runOnIoQueue([self = shared_from_this(), onEntries = std::move(onEntries)] {
        self->ensureSession().listInBatches(onEntries);
    });
}

QFuture<void> FTPClient::changeDirectory(const QString &path)
{
    return runOnIoQueue([self = shared_from_this(), path] {
        checkArgument(QLatin1String("CWD"), pathRole(), path);
        self->ensureSession().changeDirectory(path);
    });
}

QFuture<void> FTPClient::makeDirectory(const QString &path)
{
    return runOnIoQueue([self = shared_from_this(), path] {
        checkArgument(QLatin1String("MKD"), pathRole(), path);
        self->ensureSession().makeDirectory(path);
    });
}

QFuture<void> FTPClient::remove(const QString &path, bool isDirectory)
{
    return runOnIoQueue([self = shared_from_this(), path, isDirectory] {
        checkArgument(isDirectory ? QLatin1String("RMD") : QLatin1String("DELE"), pathRole(), path);
        self->ensureSession().remove(path, isDirectory);
    });
}

QFuture<void> FTPClient::rename(const QString &from, const QString &to)
{
    return runOnIoQueue([self = shared_from_this(), from, to] {
        checkArgument(QLatin1String("RNFR"), pathRole(), from);
        checkArgument(QLatin1String("RNTO"), pathRole(), to);
        self->ensureSession().rename(from, to);
    });
}

QFuture<void> FTPClient::upload(
    const QString &localPath, const QString &remotePath, ProgressCallback onProgress)
{
    return runOnIoQueue(
        [self = shared_from_this(), localPath, remotePath, onProgress = std::move(onProgress)] {
            checkArgument(QLatin1String("STOR"), pathRole(), remotePath);
            self->ensureSession().upload(localPath, remotePath, onProgress);
        });
}

QFuture<void> FTPClient::download(
    const QString &remotePath, const QString &localPath, ProgressCallback onProgress)
{
    return runOnIoQueue(
        [self = shared_from_this(), remotePath, localPath, onProgress = std::move(onProgress)] {
            checkArgument(QLatin1String("RETR"), pathRole(), remotePath);
            self->ensureSession().download(remotePath, localPath, onProgress);
        });
}

void FTPClient::shutDown()
{
    Private::closeIoQueue();
    Private::abortAllSockets();
}

} // namespace Orvanta
