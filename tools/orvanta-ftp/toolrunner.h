#pragma once

#include <QString>

#include "orvanta-ftp/commandline.h"

namespace Orvanta::Tool {

/// Reads the password when asked to, connects, runs the command, quits. Listings go to
/// standard output; a failure's text goes to standard error, escaped. Returns the exit
/// status: 0 on success, 1 on failure.
int runCommand(const CommandLine &line);

} // namespace Orvanta::Tool
