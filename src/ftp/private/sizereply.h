#pragma once

#include <optional>

#include <QStringView>

namespace Orvanta::Private {

/// The size named by a 213 reply: its second blank-separated word read as a decimal
/// integer; nothing when there is no second word or it does not read.
std::optional<qint64> parseSizeReply(QStringView reply);

} // namespace Orvanta::Private
