#pragma once

#include <optional>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include "folders/localtree.h"
#include "folders/transferbatch.h"
#include "remote/remotetree.h"

namespace Orvanta {

/// Upload makes the server like the local folder; download the other way.
enum class SyncDirection { upload, download };

/// @brief One difference between the source tree and the destination tree.
struct SyncItem
{
    enum class Kind {
        /// Only on the source: transferred.
        newFile,
        /// The source is newer, or differs in size at the same time: transferred.
        changed,
        /// Only on the destination: deleted only when asked.
        onlyOnDestination,
        /// The destination is newer and differs: left alone and reported.
        conflict,
        /// A name that differs only in case from one on the other side: left alone.
        caseClash,
        /// A folder on one side where the other has a file (or a link): left alone, and
        /// nothing below it is transferred or deleted.
        kindClash,
    };

    QString relativePath;
    Kind kind = Kind::newFile;
    bool isFolder = false;
    std::optional<qint64> sourceBytes;
    std::optional<qint64> destinationBytes;
    /// For a clash: the other side's name, or what stands in the way.
    QString detail;

    friend bool operator==(const SyncItem &, const SyncItem &) = default;
};

/// @brief What comparing contents found: how the server hashed its files, and for each
/// relative path compared, whether both sides hold the same bytes.
struct ContentComparison
{
    /// The server's way, in words ("HASH SHA-256").
    QString method;
    QHash<QString, bool> sameContent;
};

/// @brief What a synchronisation would do, before anything moves.
struct SyncPlan
{
    SyncDirection direction = SyncDirection::upload;
    /// In path order, folders before what they hold.
    QList<SyncItem> items;
    /// Files equal on both sides, counted only.
    qsizetype unchanged = 0;
    /// Source folders missing on the destination, parents first: made before the files go.
    QList<QString> foldersToMake;
    /// Some remote times were read from a listing meant for people: to the minute (times
    /// within a minute count as the same), or for older files to the day alone (a time on
    /// that day, a day either way for the server's time zone). Without either, every
    /// remote time was exact and times are compared to the second.
    bool timesToTheMinute = false;
    bool timesToTheDay = false;
    /// Links and special files of both trees, with why.
    QList<TransferBatch::LeftItem> left;
    /// Names from the server that are not one path segment: never used.
    QList<TransferBatch::LeftItem> refused;
    /// Files of the same size were compared by their contents too, hashed as
    /// contentMethod says; otherwise only sizes and times were compared.
    bool comparesContent = false;
    QString contentMethod;

    qsizetype count(SyncItem::Kind kind) const;
    /// The items that would be transferred (new and changed).
    QList<SyncItem> transfers() const;
    /// What the plan says about how times were compared, for the preview.
    QString comparisonNote() const;
};

/// The files only their contents can tell apart: at the same path on both sides, with the
/// same size or a size not known, in path order.
QList<QString> filesToCompareByContent(const LocalTree &local, const RemoteTree &remote);

/// Compares the local and the remote tree for a synchronisation in @p direction. Pure.
/// With @p contents, a file compared there is unchanged exactly when both sides hold the
/// same bytes, whatever their times; one that differs goes, unless the destination is the
/// newer (a conflict). Without it, sizes and times decide.
SyncPlan compareTrees(const LocalTree &local, const RemoteTree &remote, SyncDirection direction,
    const std::optional<ContentComparison> &contents = std::nullopt);

} // namespace Orvanta
