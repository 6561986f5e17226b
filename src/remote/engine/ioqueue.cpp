#include "remote/engine/ioqueue.h"

#include <atomic>
#include <chrono>
#include <csignal>

#include <QScopeGuard>
#include <QThreadPool>

#include <openssl/crypto.h>
#include <pthread.h>

namespace Orvanta::Private {

namespace {

std::atomic<bool> closed {false};

/// How long a queue's thread waits for its next body. Queued transfers post the next one as
/// soon as the last has been reported, well within this; idle pool threads are woken in
/// turn, so without the wait every small file would start on another, cold thread.
constexpr std::chrono::milliseconds nextBodyWait {50};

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
    if (m_running) {
        m_posted.notify_one();
        return;
    }
    m_running = true;
    ioThreads()->start([self = shared_from_this()] { self->runAll(); });
}

void IoQueue::release()
{
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_posted.notify_all();
}

void IoQueue::runAll()
{
    // A pool thread lives on after its bodies, into the exit handlers at quit, where OpenSSL's
    // cleanup frees the state of every thread and the thread's own end would free its state a
    // second time. Given back whenever the thread leaves a queue, none is left to free twice.
    const auto releaseOpenSslState = qScopeGuard([] { OPENSSL_thread_stop(); });
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_posted.wait_for(lock, nextBodyWait, [this] { return !m_bodies.empty() || m_released; });
        if (m_bodies.empty()) {
            m_running = false;
            return;
        }
        std::function<void()> body = std::move(m_bodies.front());
        m_bodies.pop_front();
        lock.unlock();
        body();
        // The body and what it captured go before the lock is taken again.
        body = nullptr;
        lock.lock();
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
