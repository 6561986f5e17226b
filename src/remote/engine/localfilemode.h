#pragma once

#include <QString>

namespace Orvanta::Private {

/// Gives the open file that is about to replace destination the mode a plain create that
/// truncates would leave: the permission bits of the file there now (of a symlink's target),
/// or, for a new file, 0666 less the process's file-creation mask.
void applyDestinationMode(int fd, const QString &destination);

} // namespace Orvanta::Private
