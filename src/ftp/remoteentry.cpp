/*
 * Gives remote entries their identity, the text form of their kind and a hash over all four
 * fields.
 */
#include "ftp/remoteentry.h"

namespace Orvanta {

QString RemoteEntry::id() const
{
    // "docs" as a directory gives "docsdirectory"; a file of the same name gets a different id.
    return name + rawValue(kind);
}

QString rawValue(RemoteEntry::Kind kind)
{
    switch (kind) {
    case RemoteEntry::Kind::directory:
        return QStringLiteral("directory");
    case RemoteEntry::Kind::file:
        return QStringLiteral("file");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<RemoteEntry::Kind> remoteEntryKindFromRawValue(const QString &rawValue)
{
    if (rawValue == u"directory")
        return RemoteEntry::Kind::directory;
    if (rawValue == u"file")
        return RemoteEntry::Kind::file;
    return std::nullopt;
}

size_t qHash(const RemoteEntry &entry, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, entry.name);
    seed = combine(seed, rawValue(entry.kind));
    // Hashing the presence first sets an unknown size apart from a size of 0; the date below works
    // alike.
    seed = combine(seed, entry.size.has_value());
    if (entry.size)
        seed = combine(seed, *entry.size);
    seed = combine(seed, entry.modified.has_value());
    if (entry.modified)
        seed = combine(seed, *entry.modified);
    return seed;
}

} // namespace Orvanta
