#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace Orvanta::Private {

/// How a server hashes a file with SHA-256, as its FEAT reply offers it.
enum class HashCommand {
    /// HASH, with SHA-256 among the algorithms; selected with OPTS HASH unless already.
    hash,
    /// XSHA256, answered with the digest alone.
    xsha256,
};

/// @brief What FEAT says about hashing: which command, and whether SHA-256 is already the
/// algorithm HASH uses ("SHA-1;SHA-256*;MD5" marks the selected one with a star).
struct HashSupport
{
    HashCommand command = HashCommand::hash;
    bool sha256Selected = false;
};

/// HASH where its parameters list SHA-256, else XSHA256 where offered; nothing otherwise.
/// @p hashParameters and @p offersXsha256 come from the server's features.
std::optional<HashSupport> hashSupport(
    bool offersHash, QStringView hashParameters, bool offersXsha256);

/// The digest of a 213 reply to "HASH @p path": "213 SHA-256 0-END HEX NAME", the range
/// starting at 0, exactly 64 hexadecimal digits and @p path itself as the name, on one
/// line. Nothing for anything else.
std::optional<QByteArray> parseHashReply(QStringView reply, QStringView path);

/// The digest of a 213 or 250 reply to "XSHA256 @p path": 64 hexadecimal digits, alone or
/// followed by @p path itself, on one line. Nothing for anything else.
std::optional<QByteArray> parseXsha256Reply(QStringView reply, QStringView path);

} // namespace Orvanta::Private
