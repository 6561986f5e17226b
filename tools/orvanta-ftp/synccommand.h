#pragma once

#include <memory>

#include "orvanta-ftp/commandline.h"

namespace Orvanta {
class RemoteClient;
}

namespace Orvanta::Tool {

/// Runs sync: plans with @p client, then prints the plan (--dry-run, changing nothing) or
/// carries it out through the transfer queue and prints the summary on standard error.
/// Returns the exit status: 1 when anything failed or a name from the server was refused.
/// Throws the failure of a walk.
int runSync(const std::shared_ptr<RemoteClient> &client, const CommandLine &line);

} // namespace Orvanta::Tool
