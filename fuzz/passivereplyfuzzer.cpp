// Reads arbitrary text as a 227 and as a 229 reply; each parser either gives a port or fails
// with invalidResponse quoting the whole reply.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "ftp/private/passivereply.h"
#include "remote/ftperror.h"

namespace {

template<typename Parser> void check(Parser parse, const QString &reply)
{
    try {
        const Orvanta::Private::PassiveAddress address = parse(reply);
        if (address.port < 0 || address.port > 65535)
            __builtin_trap();
    } catch (const Orvanta::FTPError &error) {
        if (error.errorCase() != Orvanta::FTPError::Case::invalidResponse
            || !error.message().endsWith(reply))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply
        = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    check(Orvanta::Private::parsePassiveMode, reply);
    check(Orvanta::Private::parseExtendedPassiveMode, reply);
    return 0;
}
