#pragma once

namespace Orvanta {

/// @brief The one help window of the run, created on first use and hidden, not destroyed,
/// when the user closes it (also with Escape or Ctrl+W).
namespace HelpWindow {

/// Opens the help window, or brings the existing one back to the front with its selection,
/// size and position. Reads the help folder on the first call only. Main thread only.
void show();

} // namespace HelpWindow

} // namespace Orvanta
