#pragma once

#include <QString>

#include "remote/remoteentry.h"

namespace Orvanta::Tool {

/// Writes control characters (C0 including ESC, DEL and C1) as \xNN and a backslash as
/// \\, so that a remote name or a server's message can never drive the terminal.
/// Everything else stays.
QString escapedForTerminal(const QString &text);

/// A moment in local time as ISO 8601 with seconds and the offset ("2024-03-07T14:30:00+01:00").
QString localTimestamp(const QDateTime &moment);

/// One line of `ls`: "d" or "-", the size or "-", the local time or "-", the escaped name.
QString entryLine(const RemoteEntry &entry);

} // namespace Orvanta::Tool
