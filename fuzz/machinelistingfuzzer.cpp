// Feeds arbitrary bytes to the MLSD parser as the body of an MLSD reply, as a stream of pieces
// whose size the first byte picks, and checks each entry against its own line parsed alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "ftp/private/machinelisting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Orvanta::Private::MachineListingStream stream;
    QList<Orvanta::RemoteEntry> streamed;
    const qsizetype piece = size > 0 ? 1 + data[0] % 97 : 1;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        streamed.append(
            stream.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at))));
    streamed.append(stream.finish());
    // The stream gives exactly the entries of its lines parsed one by one.
    QList<Orvanta::RemoteEntry> alone;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (std::optional<Orvanta::RemoteEntry> entry
            = Orvanta::Private::parseMachineListingLine(line))
            alone.append(*entry);
    }
    if (streamed != alone)
        __builtin_trap();
    for (const Orvanta::RemoteEntry &entry : streamed) {
        // A name is never empty, "." or "..", and holds no line feed; a size is never
        // negative; a time is exact exactly when there is one, and in UTC.
        if (entry.name.isEmpty() || entry.name == u"." || entry.name == u".."
            || entry.name.contains(u'\n') || (entry.size && *entry.size < 0)
            || entry.modifiedIsExact != entry.modified.has_value()
            || (entry.modified && entry.modified->offsetFromUtc() != 0))
            __builtin_trap();
    }
    return 0;
}
