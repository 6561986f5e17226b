#pragma once

namespace Orvanta {

struct ProgramDescription;

/// The desktop application's command line: --help and --version only, with what its
/// manual page says about the program, its exit statuses and its files.
const ProgramDescription &applicationDescription();

} // namespace Orvanta
