/*
 * Picks the engine by the configuration's protocol and moves the configuration into the client it
 * creates, so callers deal with the common RemoteClient type alone.
 */
#include "engines/remoteclientfactory.h"

#include <utility>

#include "ftp/ftpclient.h"
#include "sftp/sftpclient.h"

namespace Orvanta {

std::shared_ptr<RemoteClient> createRemoteClient(ConnectionConfiguration configuration)
{
    switch (configuration.protocol) {
    case RemoteProtocol::ftp:
        return FTPClient::create(std::move(configuration));
    case RemoteProtocol::sftp:
        return SFTPClient::create(std::move(configuration));
    }
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace Orvanta
