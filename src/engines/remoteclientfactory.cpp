#include "engines/remoteclientfactory.h"

#include <utility>

#include "ftp/ftpclient.h"
#include "remote/ftperror.h"

namespace Orvanta {

std::shared_ptr<RemoteClient> createRemoteClient(ConnectionConfiguration configuration)
{
    switch (configuration.protocol) {
    case RemoteProtocol::ftp:
        return FTPClient::create(std::move(configuration));
    case RemoteProtocol::sftp:
        throw FTPError::connectionFailed(QStringLiteral("SFTP is not available in this build."));
    }
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace Orvanta
