#pragma once

#include <optional>

#include <QByteArray>
#include <QList>

#include "sites/site.h"

namespace Orvanta {

/// Reads the site file: a JSON array with one object per site. Anything that is not
/// exactly that, down to one bad member of one site, gives nothing at all.
std::optional<QList<Site>> decodeSiteFile(const QByteArray &bytes);

/// Writes the site file, indented, the members of every site in ascending key order,
/// "color" only for a site that has one and "pinnedCertificate" only for a site with a
/// trusted certificate, "folderPairs" only for a site that remembers some.
QByteArray encodeSiteFile(const QList<Site> &sites);

} // namespace Orvanta
