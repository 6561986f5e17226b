/*
 * Hashes, names and orders the folder pairs a site remembers. The list functions take and return
 * lists by value, so a caller must store the result.
 */
#include "sites/folderpair.h"

#include <QHashFunctions>

namespace Orvanta {

size_t qHash(const FolderPair &pair, size_t seed) noexcept
{
    return qHashMulti(seed, pair.remotePath, pair.localPath, int(pair.direction));
}

QString rawValue(FolderPair::Direction direction)
{
    return direction == FolderPair::Direction::upload ? QStringLiteral("upload")
                                                      : QStringLiteral("download");
}

std::optional<FolderPair::Direction> folderPairDirectionFromRawValue(const QString &text)
{
    if (text == u"upload")
        return FolderPair::Direction::upload;
    if (text == u"download")
        return FolderPair::Direction::download;
    return std::nullopt;
}

QList<FolderPair> withFolderPairFirst(QList<FolderPair> pairs, const FolderPair &pair)
{
    // Removing comes first, so in a full list of ten a reused pair leaves nine and prepending
    // makes ten again; only a new pair makes eleven and drops the last.
    pairs = withoutFolderPair(std::move(pairs), pair);
    pairs.prepend(pair);
    if (pairs.size() > maximumFolderPairs)
        pairs.resize(maximumFolderPairs);
    return pairs;
}

QList<FolderPair> withoutFolderPair(QList<FolderPair> pairs, const FolderPair &pair)
{
    pairs.removeIf([&pair](const FolderPair &kept) { return kept.joinsSameFolders(pair); });
    return pairs;
}

} // namespace Orvanta
