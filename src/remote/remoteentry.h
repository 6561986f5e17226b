#pragma once

#include <optional>

#include <QDateTime>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>

namespace Orvanta {

/// @brief One entry of a remote directory listing, compared field by field.
struct RemoteEntry
{
    enum class Kind { directory, file };

    QString name;
    Kind kind = Kind::file;
    std::optional<qint64> size {};
    std::optional<QDateTime> modified {};
    /// A symbolic link, listed as a file (never followed).
    bool isSymbolicLink = false;
    /// The name is a listing's "name -> target" (a link in an FTP LIST line) rather than the
    /// link's own name alone, which SFTP and MLSD give exactly, arrows and all.
    bool nameCarriesLinkTarget = false;
    /// The server gave the modification time itself, in UTC to the second (MLSD, SFTP);
    /// otherwise it was read from a listing meant for people, to the minute or the day at best.
    bool modifiedIsExact = false;
    /// The listing gave only the day, a year in place of the time of day (a Unix LIST line
    /// for an older file): the time is midnight of that day here, the day the server's own.
    bool modifiedOnlyToTheDay = false;
    /// The permission bits (0777 and the set-id and sticky bits) where the server gave them.
    std::optional<int> permissions {};
    /// Owner and group as the server names them; empty where it names none.
    QString owner {};
    QString group {};

    /// The name followed directly by the kind's raw value ("docsdirectory").
    QString id() const;
    /// The name to send back to the server and to name a local copy with: a symbolic
    /// link's own name, without the arrow and target an FTP listing shows.
    QString nameOnServer() const;

    friend bool operator==(const RemoteEntry &, const RemoteEntry &) = default;
};

/// A listed link is "name -> target"; the link's own name is the part before the first arrow.
QString symbolicLinkName(const QString &listedName);

QString rawValue(RemoteEntry::Kind kind);
std::optional<RemoteEntry::Kind> remoteEntryKindFromRawValue(const QString &rawValue);

size_t qHash(const RemoteEntry &entry, size_t seed = 0) noexcept;

} // namespace Orvanta

Q_DECLARE_METATYPE(Orvanta::RemoteEntry)
