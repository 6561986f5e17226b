#include "remote/remoteclient.h"

#include "remote/engine/ioqueue.h"
#include "remote/engine/socketregistry.h"

namespace Orvanta {

void RemoteClient::shutDown()
{
    Private::closeIoQueues();
    Private::abortAllSockets();
}

} // namespace Orvanta
