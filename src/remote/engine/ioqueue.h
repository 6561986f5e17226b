#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include <QException>
#include <QFuture>
#include <QPromise>

#include "remote/ftperror.h"

namespace Orvanta::Private {

/// @brief One connection's serial I/O queue: bodies run one at a time, first in, first
/// out, on the process's shared pool of I/O threads. Different queues run in parallel.
/// Held by std::shared_ptr; a queue with work keeps itself alive until it has run it all.
/// The thread that ran the last body waits a moment for the next one before going back to
/// the pool, so a connection's back-to-back operations stay on one thread.
class IoQueue final : public std::enable_shared_from_this<IoQueue>
{
public:
    static std::shared_ptr<IoQueue> create();

    IoQueue(const IoQueue &) = delete;
    IoQueue &operator=(const IoQueue &) = delete;

    void post(std::function<void()> body);
    /// Its owner is gone: nothing is posted any more, so no thread waits for a next body.
    void release();

private:
    IoQueue() = default;
    void runAll();

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_bodies;
    /// A thread runs the bodies or waits for the next one.
    bool m_running = false;
    bool m_released = false;
};

/// Marks every queue as closed for good: every body that has not started yet fails with
/// notConnected instead of running. Used when the application quits.
void closeIoQueues();
bool areIoQueuesClosed();

/// Waits until no queue runs a body any more; false when that takes longer than the time.
bool waitForIoQueues(int milliseconds);

/// Blocks every signal on the calling thread, once per thread, so that timed socket
/// calls are never cut short.
void blockSignalsOnThisThread();

/// Runs body on the queue; the future carries its value or the exception it threw. The
/// future is fed through a QPromise rather than QtConcurrent::run, because a thread
/// waiting on a QtConcurrent future may take the queued body and run it itself, which
/// would break the one-at-a-time order of the queue.
template<typename Body> auto runOnIoQueue(IoQueue &queue, Body body)
{
    using Result = std::invoke_result_t<Body &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    queue.post([promise, body = std::move(body)]() mutable {
        blockSignalsOnThisThread();
        try {
            // The body and what it holds (its client) go before the caller is resumed,
            // so a client is never destroyed here after the caller has moved on.
            Body running = std::move(body);
            if (areIoQueuesClosed())
                throw FTPError::notConnected();
            if constexpr (std::is_void_v<Result>)
                running();
            else
                promise->addResult(running());
        } catch (const QException &error) {
            promise->setException(error);
        } catch (...) {
            promise->setException(
                std::make_exception_ptr(QUnhandledException(std::current_exception())));
        }
        promise->finish();
    });
    return future;
}

} // namespace Orvanta::Private
