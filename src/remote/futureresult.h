#pragma once

#include <type_traits>

#include <QFuture>

namespace Orvanta {

/// Waits for an engine operation from a worker thread and gives its result; an engine's
/// failure is rethrown here as the FTPError it carries.
template<typename T> T resultOf(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

} // namespace Orvanta
