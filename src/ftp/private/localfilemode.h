#pragma once

namespace Orvanta::Private {

/// Gives an open file the mode a plain create would give it: 0666 less the process's
/// file-creation mask. A finished download gets this mode whatever the file it replaced had.
void applyPlainCreateMode(int fd);

} // namespace Orvanta::Private
