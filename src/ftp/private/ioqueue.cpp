#include "ftp/private/ioqueue.h"

#include <atomic>
#include <csignal>

#include <pthread.h>

namespace Orvanta::Private {

namespace {

std::atomic<bool> closed {false};

class SerialPool final : public QThreadPool
{
public:
    SerialPool()
    {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
    }
};

} // namespace

QThreadPool *ioQueue()
{
    static SerialPool pool;
    return &pool;
}

void closeIoQueue()
{
    closed = true;
}

bool isIoQueueClosed()
{
    return closed;
}

void blockSignalsOnThisThread()
{
    thread_local bool blocked = false;
    if (blocked)
        return;
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    blocked = true;
}

} // namespace Orvanta::Private
