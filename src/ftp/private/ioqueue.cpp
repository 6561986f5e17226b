#include "ftp/private/ioqueue.h"

#include <atomic>
#include <csignal>

#include <QThreadPool>

#include <pthread.h>

namespace Orvanta::Private {

namespace {

std::atomic<bool> closed {false};

/// The threads every queue runs its bodies on. Each busy queue holds one thread, so the
/// pool is large enough for every connection a user can have open at once.
class IoThreads final : public QThreadPool
{
public:
    IoThreads() { setMaxThreadCount(64); }
};

QThreadPool *ioThreads()
{
    static IoThreads pool;
    return &pool;
}

} // namespace

std::shared_ptr<IoQueue> IoQueue::create()
{
    return std::shared_ptr<IoQueue>(new IoQueue());
}

void IoQueue::post(std::function<void()> body)
{
    const std::lock_guard lock(m_mutex);
    m_bodies.push_back(std::move(body));
    if (m_running)
        return;
    m_running = true;
    ioThreads()->start([self = shared_from_this()] { self->runAll(); });
}

void IoQueue::runAll()
{
    for (;;) {
        std::function<void()> body;
        {
            const std::lock_guard lock(m_mutex);
            if (m_bodies.empty()) {
                m_running = false;
                return;
            }
            body = std::move(m_bodies.front());
            m_bodies.pop_front();
        }
        body();
    }
}

void closeIoQueues()
{
    closed = true;
}

bool areIoQueuesClosed()
{
    return closed;
}

bool waitForIoQueues(int milliseconds)
{
    return ioThreads()->waitForDone(milliseconds);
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
