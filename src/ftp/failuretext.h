#pragma once

#include <exception>

#include <QString>

namespace Orvanta {

/// @brief The user-readable text of a failure that reached a model: an FTPError's
/// description, or the description of any other exception. A failure wrapped in
/// QUnhandledException by QFuture is unwrapped first.
QString failureText(std::exception_ptr failure);

} // namespace Orvanta
