#pragma once

#include <QString>

namespace Orvanta {

/// Writes a byte count as a file size for people: decimal units (1 KB = 1000 bytes),
/// whole kilobytes, megabytes with one decimal and larger units with two, trailing zeros
/// dropped, rounded half up at the precision shown, in the default locale's numbers
/// ("0 bytes", "1 byte", "999 bytes", "2 KB", "1.5 MB", "1.23 GB").
QString formatByteCount(qint64 bytes);

} // namespace Orvanta
