#pragma once

#include <exception>
#include <optional>

#include <QString>

#include "remote/certificateinfo.h"

namespace Orvanta {

/// @brief The user-readable text of a failure that reached a model: an FTPError's
/// description, or the description of any other exception. A failure wrapped in
/// QUnhandledException by QFuture is unwrapped first.
QString failureText(const std::exception_ptr &failure);

/// The certificate a failure refused, when it is an FTPError about one the user may trust.
std::optional<CertificateInfo> refusedCertificate(const std::exception_ptr &failure);

} // namespace Orvanta
