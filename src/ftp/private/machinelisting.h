#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include "remote/remoteentry.h"

namespace Orvanta::Private {

/// One line of an MLSD listing ("type=file;size=42;modify=20240307143005; name"), without its
/// line break: the facts up to the first space, the name after it, exactly as sent (leading
/// spaces kept). Gives nothing for the folder itself and its parent (cdir, pdir), an empty
/// name, or a line that is not facts, a space and a name. A link (OS.unix=slink or
/// OS.unix=symlink) is a file with isSymbolicLink; an entry without a known type is a file.
/// Sizes and times the line gets wrong are left out, never guessed; times are UTC and exact
/// to the second. UNIX.mode gives the permissions, UNIX.owner and UNIX.group (or, without
/// them, UNIX.uid and UNIX.gid) the owner and group. A fact given twice counts as its last
/// value. A name that is not valid UTF-8 gives nothing.
std::optional<RemoteEntry> parseMachineListingLine(QByteArrayView line);
/// The same, sharing the owner's and group's text with @p previous where they are equal.
std::optional<RemoteEntry> parseMachineListingLine(
    QByteArrayView line, const RemoteEntry *previous);

/// A time of the machine form "YYYYMMDDHHMMSS" with an optional fraction of a second, in UTC
/// (the modify fact, MDTM's reply); the fraction is dropped.
std::optional<QDateTime> parseMachineTime(QByteArrayView text);

/// The machine form of a moment, to the second, in UTC ("20240307143005"), as MFMT takes it.
QString machineTime(const QDateTime &moment);

/// The argument of "OPTS MLST" that switches on the facts an entry is read from, given the
/// facts FEAT lists after MLST ("type*;size*;modify*;unix.mode;", a "*" marking one that is
/// on), each in the server's own spelling ("type;size;modify;unix.mode;"); empty when every
/// one of them it offers is on already.
QString machineFactsToSwitchOn(QStringView offered);

/// @brief Parses an MLSD listing while its bytes arrive, holding only the line not yet
/// complete: each feed gives the entries of the lines it completed, finish() those of the
/// last line. Lines end with LF (a CR before it is dropped); names may hold anything else.
class MachineListingStream final
{
public:
    QList<RemoteEntry> feed(QByteArrayView bytes);
    QList<RemoteEntry> finish();

private:
    QList<RemoteEntry> parseLines(QByteArrayView bytes);

    QByteArray m_pending;
};

} // namespace Orvanta::Private
