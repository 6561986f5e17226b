#pragma once

#include <QString>

namespace Orvanta {

struct ProgramDescription;

/// The program's manual page in section 1, as man(7) source: name, synopsis, description,
/// commands, options (the standard ones too), exit status, files, examples, see also.
QString manualPage(const ProgramDescription &program);

/// @p text made safe as roff text: backslashes and hyphens escaped, and a line that would
/// start with a control character ("." or "'") protected.
QString roffEscaped(const QString &text);

} // namespace Orvanta
