// Decodes arbitrary bytes as the site file; whatever decodes must survive being written and
// read back unchanged.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "sites/sitefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QList<Orvanta::Site>> sites = Orvanta::decodeSiteFile(bytes);
    if (!sites)
        return 0;
    const std::optional<QList<Orvanta::Site>> again
        = Orvanta::decodeSiteFile(Orvanta::encodeSiteFile(*sites));
    if (!again || *again != *sites)
        __builtin_trap();
    return 0;
}
