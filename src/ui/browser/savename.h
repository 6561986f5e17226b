#pragma once

#include <QString>

namespace Orvanta {

/// The file name the save dialog proposes for a remote entry: the server chose the name, so
/// each "/" becomes "_" and NUL characters are dropped, and a name that is then empty, "."
/// or ".." becomes "download". The download itself still asks the server for the real name.
QString proposedSaveName(const QString &entryName);

} // namespace Orvanta
