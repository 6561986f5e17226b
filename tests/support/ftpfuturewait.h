#pragma once

#include <exception>
#include <optional>

#include <QFuture>

#include "remote/ftperror.h"

namespace Orvanta::Testing {

/// Waits for an engine future and returns the failure it ended with, if any.
template<typename T> std::exception_ptr failureOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)future.result();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

/// The FTPError a future ended with; nothing when it succeeded or failed otherwise.
template<typename T> std::optional<FTPError> ftpErrorOf(QFuture<T> future)
{
    const std::exception_ptr failure = failureOf(std::move(future));
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const FTPError &error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace Orvanta::Testing
