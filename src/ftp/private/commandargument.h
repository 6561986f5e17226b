#pragma once

#include <QLatin1String>
#include <QString>

namespace Orvanta::Private {

/// Refuses an argument that would end the command line early or smuggle in another
/// command: a carriage return, a line feed or a NUL throws invalidArgument. The message
/// names the command, the argument's role and the character, never the argument itself.
void checkArgument(QLatin1String command, QLatin1String role, const QString &value);

} // namespace Orvanta::Private
