#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "remote/remoteentry.h"

namespace Orvanta::Private {

/// @brief The leading fields of a listing line and the rest of it.
struct ListingLineSplit
{
    /// Up to the requested number of runs of non-white-space characters.
    QStringList fields;
    /// Everything after the fields and the white space that follows them, inner blanks kept.
    QString remainder;
};

/// Turns the bytes of a LIST reply into entries, in the order of the lines. Text that is
/// not valid UTF-8 gives no entries; lines of neither the Unix nor the DOS form are skipped.
QList<RemoteEntry> parseListing(const QByteArray &bytes);

/// @brief Parses a listing while its bytes arrive, so that it never has to be held whole:
/// each feed gives the entries of the lines it completed, finish() those of the last line.
/// The entries are those of parseListing() over all the bytes, except that entries already
/// given stay given when a later byte is not valid UTF-8: from then on hasError() is true
/// and nothing more is given.
class ListingStream final
{
public:
    QList<RemoteEntry> feed(QByteArrayView bytes);
    QList<RemoteEntry> finish();
    bool hasError() const { return m_error; }

private:
    QList<RemoteEntry> parseLines(QByteArrayView bytes);

    /// The bytes after the last line break seen so far.
    QByteArray m_pending;
    bool m_error = false;
};

/// One trimmed line of the Unix form ("-rw-r--r-- 1 owner group 42 Mar 7 14:30 name"); the
/// mode comes from the permission field when every place of it reads, owner and group as
/// listed.
std::optional<RemoteEntry> parseUnixListingLine(QStringView line);

/// One trimmed line of the DOS form ("10-15-23 02:30PM <DIR> name").
std::optional<RemoteEntry> parseDOSListingLine(QStringView line);

/// Splits off up to fieldCount fields separated by Unicode White_Space.
ListingLineSplit splitListingLine(QStringView line, int fieldCount);

/// True when the text starts with a numeric character and has at least three pieces
/// between the separators "-", "/" and ".".
bool looksLikeDate(QStringView text);

} // namespace Orvanta::Private
