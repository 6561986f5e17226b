#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>

#include "support/scriptedftppeer.h"

namespace Orvanta::Testing {

/// @brief A made-up remote tree for a ScriptedFtpPeer: listings by absolute folder path
/// (sent as they are, so a test can list any hostile name) and file contents by absolute
/// path. A folder with a listing can be entered with CWD.
struct ScriptedTree
{
    /// What FEAT lists, one " NAME" line each; with " MLST" the listings are those of MLSD
    /// (and LIST sends them too).
    QByteArray features = QByteArray(ScriptedFtpConnection::withoutMachineListing);
    QHash<QByteArray, QByteArray> listings;
    QHash<QByteArray, QByteArray> files;
    /// The listing of a folder not in listings, for trees without an end; nothing: 550.
    std::function<std::optional<QByteArray>(const QByteArray &folder)> moreListings;
    /// Commands answered "550 Refused" instead, while it says so; called on the peer's thread.
    std::function<bool(const QByteArray &command)> refuses;
    /// Files whose RETR sends only this many bytes, then calls onStalled and holds the data
    /// connection until the client lets it go (a transfer to interrupt).
    QHash<QByteArray, qsizetype> stallAfter;
    std::function<void()> onStalled;
    /// Paths whose STOR calls onStalled before it reads anything, then takes what comes
    /// until the client lets the data connection go and answers 426; any other STOR is
    /// taken whole and answered 226.
    QList<QByteArray> stallUploads;
    /// The reply to any other command (MKD, DELE, RMD …); "502 Not here" when unset.
    std::function<QByteArray(const QByteArray &command)> otherCommand;
};

/// Logs in, then serves FEAT, CWD, PASV, LIST (with or without -a), MLSD, SIZE, RETR and STOR from
/// the tree until the client sends QUIT or goes away.
void serveScriptedTree(ScriptedFtpConnection &connection, const ScriptedTree &tree);

/// One Unix listing line: a folder ("d"), a file ("-") or a link ("l") named exactly @p name.
QByteArray unixLine(char type, const QByteArray &name, qint64 size = 0);

} // namespace Orvanta::Testing
