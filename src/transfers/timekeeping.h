#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>

#include <QCoroTask>

namespace Orvanta {

class RemoteClient;

/// What keeping a transferred file's modification time came to: nothing when it was kept,
/// else why not, in words that follow "its modification time was not kept: ".
using TimeKeeping = std::optional<QString>;

/// Gives the downloaded file @p localPath the modification time of the server's file
/// @p remotePath: @p listedTime when a listing gave it exactly, else the time the server
/// gives now (asked once on @p client). Where the server gives none, the local time stays as
/// it was. Never fails.
QCoro::Task<TimeKeeping> keepDownloadedTime(std::shared_ptr<RemoteClient> client,
    QString remotePath, QString localPath, std::optional<QDateTime> listedTime = std::nullopt);

/// Gives the server's file @p remotePath the modification time of the uploaded file
/// @p localPath. Never fails.
QCoro::Task<TimeKeeping> keepUploadedTime(
    std::shared_ptr<RemoteClient> client, QString localPath, QString remotePath);

/// The local file's modification time, to the second, in UTC; nothing when it cannot be read.
std::optional<QDateTime> localModificationTime(const QString &path);

/// Sets the local file's modification time, leaving its access time; a symbolic link at
/// @p path is changed itself, never what it points to. Why not, when it could not.
TimeKeeping setLocalModificationTime(const QString &path, const QDateTime &time);

} // namespace Orvanta
