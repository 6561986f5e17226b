#pragma once

#include <memory>

#include "orvanta-ftp/commandline.h"

namespace Orvanta {
class RemoteClient;
}

namespace Orvanta::Tool {

/// What runTreeTransfer() returns after a SIGINT: the caller ends the process as interrupted
/// once it has let its connection go.
constexpr int interruptedStatus = 130;

/// Runs get -r or put -r as a folder batch through the transfer queue, on connections of
/// its own besides @p client's, answering existing files as the line says. Draws a
/// progress line on a terminal and prints the summary on standard error. Returns the exit
/// status (1 when a file failed or a name was refused), or interruptedStatus after a SIGINT,
/// once the files that were running are stopped and their parts removed.
/// Throws the failure of the preparation (the first folder not there, not listed or not
/// made).
int runTreeTransfer(const std::shared_ptr<RemoteClient> &client, const CommandLine &line);

} // namespace Orvanta::Tool
