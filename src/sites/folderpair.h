#pragma once

#include <optional>

#include <QList>
#include <QString>

namespace Orvanta {

/// @brief A remote folder and a local folder a site synchronises, and which way: upload
/// makes the server like the local folder, download the other way. Compared field by field.
struct FolderPair
{
    enum class Direction { upload, download };

    QString remotePath;
    QString localPath;
    Direction direction = Direction::upload;

    /// The same two folders, whatever the direction.
    bool joinsSameFolders(const FolderPair &other) const
    {
        return remotePath == other.remotePath && localPath == other.localPath;
    }

    friend bool operator==(const FolderPair &, const FolderPair &) = default;
};

size_t qHash(const FolderPair &pair, size_t seed = 0) noexcept;

/// "upload" and "download", as the site file writes them.
QString rawValue(FolderPair::Direction direction);
std::optional<FolderPair::Direction> folderPairDirectionFromRawValue(const QString &text);

/// How many pairs a site keeps; the one used longest ago goes first.
inline constexpr qsizetype maximumFolderPairs = 10;

/// @p pairs with @p pair first, replacing a pair of the same two folders, and at most
/// maximumFolderPairs of them.
QList<FolderPair> withFolderPairFirst(QList<FolderPair> pairs, const FolderPair &pair);
/// @p pairs without the one of the same two folders as @p pair.
QList<FolderPair> withoutFolderPair(QList<FolderPair> pairs, const FolderPair &pair);

} // namespace Orvanta
