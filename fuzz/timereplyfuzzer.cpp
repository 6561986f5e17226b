// Reads arbitrary text as a reply to MDTM; it never throws, and a time it gives is written in
// the reply as its machine form.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "ftp/private/machinelisting.h"
#include "ftp/private/timereply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply
        = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<QDateTime> time = Orvanta::Private::parseTimeReply(reply)) {
        if (!time->isValid()
            || !reply.startsWith(QStringLiteral("213 ") + Orvanta::Private::machineTime(*time)))
            __builtin_trap();
    }
    return 0;
}
