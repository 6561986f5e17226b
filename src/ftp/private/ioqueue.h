#pragma once

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include <QException>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include "ftp/ftperror.h"

namespace Orvanta::Private {

/// The one serial I/O queue of the process: a single never-expiring worker thread that
/// runs bodies first in, first out.
QThreadPool *ioQueue();

/// Marks the queue as closed for good: every body that has not started yet fails with
/// notConnected instead of running. Used when the application quits.
void closeIoQueue();
bool isIoQueueClosed();

/// Blocks every signal on the calling thread, once per thread, so that timed socket
/// calls are never cut short.
void blockSignalsOnThisThread();

/// Runs body on the I/O queue; the future carries its value or the exception it threw.
/// The future is fed through a QPromise rather than QtConcurrent::run, because a thread
/// waiting on a QtConcurrent future may take the queued body and run it itself, which
/// would break the one-at-a-time order of the queue.
template<typename Body> auto runOnIoQueue(Body body)
{
    using Result = std::invoke_result_t<Body &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    ioQueue()->start([promise, body = std::move(body)]() mutable {
        blockSignalsOnThisThread();
        try {
            if (isIoQueueClosed())
                throw FTPError::notConnected();
            if constexpr (std::is_void_v<Result>)
                body();
            else
                promise->addResult(body());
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
