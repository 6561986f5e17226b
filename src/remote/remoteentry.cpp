/*
 * Turns the entries of a remote listing into ids, server names and hashes. The two conversions
 * between a kind and its text must keep to the same two strings.
 */
#include "remote/remoteentry.h"

namespace Orvanta {

QString RemoteEntry::id() const
{
    // Neither kind's text ends in the other, so a file and a folder of one name get different ids.
    return name + rawValue(kind);
}

QString RemoteEntry::nameOnServer() const
{
    return nameCarriesLinkTarget ? symbolicLinkName(name) : name;
}

QString symbolicLinkName(const QString &listedName)
{
    // The first arrow counts: "a -> b -> c" gives "a".
    const qsizetype arrow = listedName.indexOf(QLatin1String(" -> "));
    return arrow < 0 ? listedName : listedName.left(arrow);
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
    // Matching is exact, so "File" or an empty text gives no kind.
    return std::nullopt;
}

// Permissions, owner and group are compared but not hashed; equal entries still hash alike.
size_t qHash(const RemoteEntry &entry, size_t seed) noexcept
{
    // The presence flags keep an absent size or date apart from a zero one.
    return qHashMulti(seed, entry.name, rawValue(entry.kind), entry.size.has_value(),
        entry.size.value_or(0), entry.modified.has_value(), entry.modified.value_or(QDateTime()),
        entry.isSymbolicLink, entry.nameCarriesLinkTarget, entry.modifiedIsExact,
        entry.modifiedOnlyToTheDay);
}

} // namespace Orvanta
