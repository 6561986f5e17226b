#include "sites/site.h"

#include <QHashFunctions>

namespace Orvanta {

size_t qHash(const Site &site, size_t seed) noexcept
{
    // The presence flags keep an absent colour or certificate apart from a present one.
    return qHashMulti(seed, site.id, site.name, site.host, site.port, site.username,
        site.color.has_value(), site.color.value_or(SiteColor::blue), int(site.security),
        site.pinnedCertificate.has_value(),
        site.pinnedCertificate ? qHash(*site.pinnedCertificate) : size_t(0), int(site.protocol),
        site.identityFile, site.folderPairs);
}

} // namespace Orvanta
