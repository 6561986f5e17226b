#pragma once

#include <chrono>
#include <memory>

#include "ftp/ftpclient.h"

namespace Orvanta::Private {

/// @brief Makes clients whose sockets use another timeout than the usual 60 seconds.
/// Only tests use it, to see timeouts without waiting a minute.
class ClientFactory final
{
public:
    static std::shared_ptr<FTPClient> create(
        FTPClient::Configuration configuration, std::chrono::milliseconds socketTimeout);
};

} // namespace Orvanta::Private
