#pragma once

#include <utility>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace Orvanta::Private {

/// The one serial I/O queue of the process: a single never-expiring worker thread that
/// runs bodies first in, first out.
QThreadPool *ioQueue();

/// Blocks every signal on the calling thread, once per thread, so that timed socket
/// calls are never cut short.
void blockSignalsOnThisThread();

/// Runs body on the I/O queue; the future carries its value or the exception it threw.
template <typename Body>
auto runOnIoQueue(Body body)
{
    return QtConcurrent::run(ioQueue(), [body = std::move(body)]() mutable {
        blockSignalsOnThisThread();
        return body();
    });
}

} // namespace Orvanta::Private
