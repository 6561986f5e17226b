// Reads arbitrary text as a 213 reply to SIZE; it never throws, and a size it gives is a
// number that appears in the reply.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "ftp/private/sizereply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply
        = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<qint64> total = Orvanta::Private::parseSizeReply(reply);
    if (total) {
        QString digits = QString::number(*total);
        if (digits.startsWith(u'-'))
            digits.remove(0, 1);
        if (!reply.contains(digits))
            __builtin_trap();
    }
    return 0;
}
