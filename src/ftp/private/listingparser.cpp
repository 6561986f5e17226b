#include "ftp/private/listingparser.h"

#include <array>

#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include "common/textrules.h"
#include "ftp/private/listingdates.h"

namespace Orvanta::Private {

namespace {

constexpr int unixFieldCount = 8;
constexpr int dosFieldCount = 3;

bool isFieldSeparator(char16_t c)
{
    // No White_Space character lies outside the BMP, so code units suffice.
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    return isUnicodeWhitespace(c);
}

bool isLineBreak(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Where the bytes up to the last line break end (0 when there is none), looking only at
// line breaks that end at or after from. The breaks are those of isLineBreak() in UTF-8:
// LF, VT, FF, CR, and U+0085, U+2028, U+2029; no byte of them can be the middle of another
// character, so the bytes before the returned position decode on their own.
qsizetype endOfLastLineBreak(QByteArrayView bytes, qsizetype from)
{
    const auto at = [&bytes](qsizetype i) { return uchar(bytes[i]); };
    for (qsizetype i = bytes.size() - 1; i >= from; --i) {
        const uchar b = at(i);
        if ((b >= 0x0A && b <= 0x0D) || (b == 0x85 && i >= 1 && at(i - 1) == 0xC2)
            || ((b == 0xA8 || b == 0xA9) && i >= 2 && at(i - 1) == 0x80 && at(i - 2) == 0xE2))
            return i + 1;
    }
    return 0;
}

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

/// Hands each of up to fieldCount fields to the sink and returns the remainder.
template<typename Sink> QStringView splitFieldsInto(QStringView line, int fieldCount, Sink &&sink)
{
    const qsizetype size = line.size();
    qsizetype i = 0;
    for (int count = 0; count < fieldCount; ++count) {
        while (i < size && isFieldSeparator(line[i].unicode()))
            ++i;
        if (i == size)
            break;
        const qsizetype start = i;
        while (i < size && !isFieldSeparator(line[i].unicode()))
            ++i;
        sink(line.sliced(start, i - start));
    }
    while (i < size && isFieldSeparator(line[i].unicode()))
        ++i;
    return line.sliced(i);
}

/// The fields as views into the line, without copying any text.
template<int N> struct FieldViews
{
    std::array<QStringView, N> fields;
    int count = 0;
    QStringView remainder;
};

template<int N> FieldViews<N> splitFields(QStringView line)
{
    FieldViews<N> result;
    result.remainder = splitFieldsInto(
        line, N, [&result](QStringView field) { result.fields[result.count++] = field; });
    return result;
}

/// The number of user-perceived characters (grapheme clusters) and the first of them.
struct Graphemes
{
    qsizetype count = 0;
    QStringView first;
};

Graphemes graphemes(QStringView text)
{
    if (text.isEmpty())
        return {};
    if (isAscii(text)) // a CR LF pair cannot occur inside a field
        return {text.size(), text.first(1)};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    Graphemes result;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        if (result.count == 0)
            result.first = text.first(next);
        ++result.count;
    }
    return result;
}

bool isDotName(QStringView name)
{
    return name == u"." || name == u"..";
}

/// Counts the non-empty pieces between any of the separators, stopping at enough.
int countPieces(QStringView text, QStringView separators, int enough)
{
    int pieces = 0;
    bool inPiece = false;
    for (QChar c : text) {
        if (separators.contains(c)) {
            inPiece = false;
        } else if (!inPiece) {
            inPiece = true;
            if (++pieces == enough)
                return pieces;
        }
    }
    return pieces;
}

bool isDOSTime(QStringView time)
{
    const int pieces = countPieces(time, u":", 4);
    if (pieces < 2 || pieces > 3)
        return false;
    qsizetype start = 0;
    while (time[start] == u':')
        ++start;
    qsizetype end = start;
    while (end < time.size() && time[end] != u':')
        ++end;
    const std::optional<qint64> hour = parseDecimalInteger(time.sliced(start, end - start));
    return hour && *hour <= 23;
}

/// The mode bits of the nine characters after the type ("rwxr-sr-t"); nothing when one of
/// them is not what its place allows.
std::optional<int> modeOf(QStringView field)
{
    if (field.size() != 10)
        return std::nullopt;
    // Per place: the letter that sets its bit; the execute places also take a set-id or
    // sticky letter, lower case with execute, upper case without.
    static constexpr char16_t letters[9] = {u'r', u'w', u'x', u'r', u'w', u'x', u'r', u'w', u'x'};
    static constexpr char16_t specials[3] = {u's', u's', u't'};
    int mode = 0;
    for (int place = 0; place < 9; ++place) {
        const char16_t c = field[1 + place].unicode();
        const int bit = 0400 >> place;
        if (c == letters[place]) {
            mode |= bit;
        } else if (c != u'-') {
            if (place % 3 != 2)
                return std::nullopt;
            const char16_t special = specials[place / 3];
            if (c == special)
                mode |= bit;
            else if (c != special - 0x20)
                return std::nullopt;
            mode |= 04000 >> (place / 3);
        }
    }
    return mode;
}

/// The last owner and group seen: a listing names few, so each line's copy shares the text.
struct OwnerNames
{
    QString owner;
    QString group;
};

const QString &sharedName(QString &last, QStringView name)
{
    if (QStringView(last) != name)
        last = name.toString();
    return last;
}

std::optional<RemoteEntry> parseUnixLine(QStringView line, OwnerNames &names)
{
    const FieldViews<unixFieldCount> split = splitFields<unixFieldCount>(line);
    if (split.count != unixFieldCount)
        return std::nullopt;
    const Graphemes permissions = graphemes(split.fields[0]);
    if (permissions.count != 10 || permissions.first.size() != 1
        || !QStringView(u"-dlswpbcr").contains(permissions.first[0]))
        return std::nullopt;
    const QStringView name = split.remainder;
    if (name.isEmpty() || isDotName(name))
        return std::nullopt;
    const bool isLink = permissions.first[0] == u'l';
    std::optional<QDateTime> modified
        = parseListingDate(split.fields[5], split.fields[6], split.fields[7]);
    // A year in place of the time of day: the line tells only the day.
    const bool onlyToTheDay = modified && !split.fields[7].contains(u':');
    // Built in place: the shared owner and group are copied, not assigned.
    return RemoteEntry {
        .name = name.toString(),
        .kind
        = permissions.first[0] == u'd' ? RemoteEntry::Kind::directory : RemoteEntry::Kind::file,
        .size = parseDecimalInteger(split.fields[4]),
        .modified = std::move(modified),
        .isSymbolicLink = isLink,
        .nameCarriesLinkTarget = isLink,
        .modifiedOnlyToTheDay = onlyToTheDay,
        .permissions = modeOf(split.fields[0]),
        .owner = sharedName(names.owner, split.fields[2]),
        .group = sharedName(names.group, split.fields[3]),
    };
}

bool isDirectoryMarker(QStringView field)
{
    // Upper-casing may change the length (ß), so compare the upper-cased text itself.
    if (field.size() > 8)
        return false;
    return field.toString().toUpper() == u"<DIR>";
}

} // namespace

ListingLineSplit splitListingLine(QStringView line, int fieldCount)
{
    ListingLineSplit result;
    result.remainder = splitFieldsInto(line, fieldCount, [&result](QStringView field) {
        result.fields.append(field.toString());
    }).toString();
    return result;
}

bool looksLikeDate(QStringView text)
{
    if (text.isEmpty())
        return false;
    const char32_t first = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate()
        ? QChar::surrogateToUcs4(text[0], text[1])
        : text[0].unicode();
    if (!isNumericCharacter(first))
        return false;
    return countPieces(text, u"-/.", 3) >= 3;
}

std::optional<RemoteEntry> parseUnixListingLine(QStringView line)
{
    OwnerNames names;
    return parseUnixLine(line, names);
}

std::optional<RemoteEntry> parseDOSListingLine(QStringView line)
{
    const FieldViews<dosFieldCount> split = splitFields<dosFieldCount>(line);
    if (split.count != dosFieldCount)
        return std::nullopt;
    const QStringView date = split.fields[0];
    const QStringView time = split.fields[1];
    if (!looksLikeDate(date) || !isDOSTime(time))
        return std::nullopt;
    const QStringView name = split.remainder;
    RemoteEntry entry;
    if (isDirectoryMarker(split.fields[2])) {
        if (name.isEmpty() || isDotName(name))
            return std::nullopt;
        entry.kind = RemoteEntry::Kind::directory;
    } else {
        entry.size = parseDecimalInteger(split.fields[2]);
        if (!entry.size || name.isEmpty())
            return std::nullopt;
        entry.kind = RemoteEntry::Kind::file;
    }
    entry.name = name.toString();
    entry.modified = parseDOSDate(date, time);
    return entry;
}

QList<RemoteEntry> parseListing(const QByteArray &bytes)
{
    ListingStream stream;
    QList<RemoteEntry> entries = stream.feed(bytes);
    entries.append(stream.finish());
    return stream.hasError() ? QList<RemoteEntry>() : entries;
}

QList<RemoteEntry> ListingStream::feed(QByteArrayView bytes)
{
    if (m_error)
        return {};
    const qsizetype scannedBefore = m_pending.size();
    m_pending.append(bytes);
    const qsizetype complete = endOfLastLineBreak(m_pending, scannedBefore);
    if (complete == 0)
        return {};
    QList<RemoteEntry> entries = parseLines(QByteArrayView(m_pending).first(complete));
    m_pending.remove(0, complete);
    return entries;
}

QList<RemoteEntry> ListingStream::finish()
{
    if (m_error)
        return {};
    QList<RemoteEntry> entries = parseLines(m_pending);
    m_pending.clear();
    return entries;
}

QList<RemoteEntry> ListingStream::parseLines(QByteArrayView bytes)
{
    // Stateless: the bytes end at a line break or at the end of the listing, so a sequence
    // cut off at their end is an error, not state for later.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        m_error = true;
        m_pending.clear();
        return {};
    }
    QList<RemoteEntry> entries;
    OwnerNames names;
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isLineBreak(text[end].unicode()))
            ++end;
        const QString line = trimHorizontalWhitespace(QStringView(text).sliced(start, end - start));
        if (!line.isEmpty()) {
            if (std::optional<RemoteEntry> entry = parseUnixLine(line, names))
                entries.append(std::move(*entry));
            else if (std::optional<RemoteEntry> dosEntry = parseDOSListingLine(line))
                entries.append(std::move(*dosEntry));
        }
        start = end + 1;
    }
    return entries;
}

} // namespace Orvanta::Private
