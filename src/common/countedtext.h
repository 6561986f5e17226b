#pragma once

#include <QString>

namespace Orvanta {

/// "1 file" or "1,204 files": @p one when @p count is one, otherwise @p many with its "%1"
/// replaced by the count in the user's number format.
QString countedText(qsizetype count, const QString &one, const QString &many);

} // namespace Orvanta
