#pragma once

#include <type_traits>

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

namespace Orvanta::Tool {

/// Runs the event loop until the future has finished; its failure is rethrown.
template<typename T> T wait(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

} // namespace Orvanta::Tool
