#pragma once

#include <QList>

#include "sites/serveraddress.h"

namespace Orvanta::RecentAddresses {

/// How many addresses are kept.
inline constexpr qsizetype limit = 10;

/// The servers last connected to without a saved site, newest first, each with its
/// security (plain FTP too, which no address scheme names); never with a password. Kept in
/// the user's settings.
QList<ServerAddress> list();

/// Puts @p address first (once), dropping the oldest beyond the limit. Its password and
/// folder are never kept.
void remember(ServerAddress address);

} // namespace Orvanta::RecentAddresses
