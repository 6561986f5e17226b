#pragma once

#include <QList>
#include <QStringView>

namespace Orvanta {

/// Splits page text into lines at LF, dropping the CR of a CR LF pair. Empty lines are kept,
/// including the empty last line after a final line feed.
QList<QStringView> splitTextLines(QStringView text);

} // namespace Orvanta
