#include "remote/engine/socketregistry.h"

#include <mutex>
#include <set>

#include <sys/socket.h>
#include <unistd.h>

namespace Orvanta::Private {

namespace {

struct Registry
{
    std::mutex mutex;
    std::set<int> sockets;
};

// Never destroyed: the I/O thread may close a socket while the process exits, after
// function-local statics have been torn down.
Registry &registry()
{
    static Registry *const instance = new Registry;
    return *instance;
}

} // namespace

void registerSocket(int fd)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    r.sockets.insert(fd);
}

void closeSocket(int fd)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    r.sockets.erase(fd);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

void abortAllSockets()
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    for (int fd : r.sockets)
        ::shutdown(fd, SHUT_RDWR);
}

} // namespace Orvanta::Private
