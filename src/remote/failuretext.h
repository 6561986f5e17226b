#pragma once

#include <exception>
#include <optional>

#include <QString>

#include "remote/ftperror.h"

namespace Orvanta {

/// @brief The user-readable text of a failure that reached a model: an FTPError's
/// description, or the description of any other exception. A failure wrapped in
/// QUnhandledException by QFuture is unwrapped first.
QString failureText(const std::exception_ptr &failure);

/// The FTPError a failure is, unwrapped from QUnhandledException; nothing for any other.
std::optional<FTPError> engineError(const std::exception_ptr &failure);

} // namespace Orvanta
