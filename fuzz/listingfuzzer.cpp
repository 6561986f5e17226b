// Feeds arbitrary bytes to the listing parser as the body of a LIST reply, whole and as a
// stream of pieces whose size the first byte picks.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "ftp/private/listingparser.h"

namespace {

bool isLineBreak(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<Orvanta::RemoteEntry> entries = Orvanta::Private::parseListing(bytes);
    // An entry is made from one line: its name is never empty and holds no line break, and
    // no directory is "." or "..".
    for (const Orvanta::RemoteEntry &entry : entries) {
        const bool isDotName = entry.name == u"." || entry.name == u"..";
        if (entry.name.isEmpty()
            || (entry.kind == Orvanta::RemoteEntry::Kind::directory && isDotName))
            __builtin_trap();
        for (const QChar c : entry.name) {
            if (isLineBreak(c.unicode()))
                __builtin_trap();
        }
    }
    // Pieces give the entries of the whole, or fail where the whole fails.
    Orvanta::Private::ListingStream stream;
    QList<Orvanta::RemoteEntry> streamed;
    const qsizetype piece = size > 0 ? 1 + data[0] % 97 : 1;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        streamed.append(
            stream.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at))));
    streamed.append(stream.finish());
    // (An unreadable time of day becomes the present moment, so dates are compared by presence.)
    const auto sameLines = [](const Orvanta::RemoteEntry &a, const Orvanta::RemoteEntry &b) {
        return a.id() == b.id() && a.size == b.size
            && a.modified.has_value() == b.modified.has_value();
    };
    if (stream.hasError() ? !entries.isEmpty()
                          : !std::equal(streamed.begin(), streamed.end(), entries.begin(),
                              entries.end(), sameLines))
        __builtin_trap();
    return 0;
}
