/*
 * Creates a client with new because the constructor is private to FTPClient and its friends,
 * beyond std::make_shared.
 */
#include "ftp/private/clientfactory.h"

#include <utility>

namespace Orvanta::Private {

std::shared_ptr<FTPClient> ClientFactory::create(
    FTPClient::Configuration configuration, std::chrono::milliseconds socketTimeout)
{
    return std::shared_ptr<FTPClient>(new FTPClient(std::move(configuration), socketTimeout));
}

} // namespace Orvanta::Private
