#include "remote/remoteclient.h"

#include "remote/engine/ioqueue.h"
#include "remote/engine/socketregistry.h"

namespace Orvanta {

void RemoteClient::shutDown()
{
    Private::closeIoQueues();
    Private::abortAllSockets();
}

bool RemoteClient::waitForShutDown(int milliseconds)
{
    return Private::waitForIoQueues(milliseconds);
}

} // namespace Orvanta
