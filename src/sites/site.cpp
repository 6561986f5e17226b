#include "sites/site.h"

#include <QHashFunctions>

namespace Orvanta {

size_t qHash(const Site &site, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, site.id);
    seed = combine(seed, site.name);
    seed = combine(seed, site.host);
    seed = combine(seed, site.port);
    seed = combine(seed, site.username);
    seed = combine(seed, site.color.has_value());
    if (site.color)
        seed = combine(seed, *site.color);
    seed = combine(seed, int(site.security));
    seed = combine(seed, site.pinnedCertificate.has_value());
    if (site.pinnedCertificate)
        seed = combine(seed, *site.pinnedCertificate);
    return seed;
}

} // namespace Orvanta
