#pragma once

#include <QString>

namespace Orvanta::Tool {

/// The first line of the descriptor's input, read as bytes up to the first line feed or the
/// end, without its line ending, as UTF-8. Every byte counts, a NUL too (the engine refuses
/// it before it connects). Throws FTPError::invalidArgument when the line is not UTF-8 and
/// FTPError::localFileError when the input cannot be read.
QString passwordFromInput(int fd);

} // namespace Orvanta::Tool
