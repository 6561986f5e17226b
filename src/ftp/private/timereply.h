#pragma once

#include <optional>

#include <QDateTime>
#include <QStringView>

namespace Orvanta::Private {

/// The time named by a reply to MDTM: exactly "213", one space and a time of the machine
/// form "YYYYMMDDHHMMSS" (a fraction of a second allowed, and dropped), in UTC; nothing for
/// anything else, so that a server's local-time or free-text answer is never taken for one.
std::optional<QDateTime> parseTimeReply(QStringView reply);

} // namespace Orvanta::Private
