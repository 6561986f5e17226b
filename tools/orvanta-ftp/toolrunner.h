#pragma once

#include <QString>

#include "orvanta-ftp/commandline.h"

namespace Orvanta::Tool {

/// Connects, runs the command, quits. Listings go to standard output; a failure's text goes
/// to standard error. Returns the exit status: 0 on success, 1 on failure.
int runCommand(const CommandLine &line, const QString &password);

} // namespace Orvanta::Tool
