#pragma once

#include <QString>

namespace Orvanta::Private {

/// A control-connection line as the connection log may show it: the argument of PASS and
/// ACCT, and the password wherever else it appears (a server that echoes it), replaced by
/// "••••".
QString loggedLine(const QString &line, const QString &password);

} // namespace Orvanta::Private
