/*
 * Turns "fact=value;fact=value; name" lines into entries, and converts the timestamps and fact
 * lists that go with them. The stream gathers arriving bytes in m_pending, hands complete lines to
 * parseLines(), and keeps the unfinished tail for the next feed(); finish() must come last, to
 * read a line without a line feed. Each line is parsed on its own, with the entry before it passed
 * along merely to share owner and group text. A malformed line is dropped and the lines after it
 * are still read, while an unreadable fact value just leaves that property unset.
 */
#include "ftp/private/machinelisting.h"

#include <algorithm>

#include <QDate>
#include <QStringDecoder>
#include <QStringList>
#include <QTime>

using namespace Qt::StringLiterals;

namespace Orvanta::Private {

namespace {

// The second argument must already be lower case, since only the first is folded. Folding covers A
// to Z alone, so bytes of 0x80 and above have to match exactly.
bool equalsIgnoringCase(QByteArrayView text, QByteArrayView lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != lowerCase[i])
            return false;
    }
    return true;
}

bool startsWithIgnoringCase(QByteArrayView text, QByteArrayView lowerCase)
{
    return text.size() >= lowerCase.size()
        && equalsIgnoringCase(text.first(lowerCase.size()), lowerCase);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Decimal digits only, at most 18 of them so the value fits: anything else is no number.
std::optional<qint64> digitsValue(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Pure ASCII skips the decoder, as both routes give the same text for it. The decoder is stateless
// so that a sequence cut off at the end counts as an error instead of waiting for more bytes.
std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    bool ascii = true;
    for (const char c : bytes) {
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

enum class EntryType { unknown, file, directory, link, thisOrParent };

// Unknown is not a refusal: the line parser still makes a file entry of it. Only thisOrParent
// makes it drop the line.
EntryType typeOf(QByteArrayView value)
{
    if (equalsIgnoringCase(value, "file"))
        return EntryType::file;
    if (equalsIgnoringCase(value, "dir"))
        return EntryType::directory;
    if (equalsIgnoringCase(value, "cdir") || equalsIgnoringCase(value, "pdir"))
        return EntryType::thisOrParent;
    // Links as Unix servers name them: "OS.unix=slink:/target", "OS.unix=symlink".
    if (startsWithIgnoringCase(value, "os.unix=slink")
        || startsWithIgnoringCase(value, "os.unix=symlink"))
        return EntryType::link;
    return EntryType::unknown;
}

/// A permission mode in octal ("0644", or "0o644" as some servers write it), at most 07777.
std::optional<int> octalMode(QByteArrayView text)
{
    if (startsWithIgnoringCase(text, "0o"))
        text = text.sliced(2);
    // The length is checked after the "0o" prefix is gone, and six octal digits cannot overflow an
    // int. "0644" gives 6 * 64 + 4 * 8 + 4 = 420, while "100644" passes here but exceeds 07777 and
    // is refused below.
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    int mode = 0;
    for (const char c : text) {
        if (c < '0' || c > '7')
            return std::nullopt;
        mode = mode * 8 + (c - '0');
    }
    if (mode > 07777)
        return std::nullopt;
    return mode;
}

/// An owner or group as the server names it, or its number: either, as long as it is text.
/// The previous entry's text is taken again where it is the same (most entries of a folder
/// share their owner), so that it is not made anew for every line.
std::optional<QString> accountName(QByteArrayView text, const QString &previous)
{
    if (text.isEmpty())
        return std::nullopt;
    const bool ascii
        = std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
    // The Latin-1 comparison equals a UTF-8 one only for ASCII bytes, hence the check; other text
    // is decoded anew. Returning previous shares its string data instead of allocating.
    if (ascii && previous.size() == text.size() && previous == QLatin1StringView(text))
        return previous;
    return strictUtf8(text);
}

} // namespace

std::optional<QDateTime> parseMachineTime(QByteArrayView text)
{
    const qsizetype dot = text.indexOf('.');
    const QByteArrayView whole = dot < 0 ? text : text.first(dot);
    // A fraction must be 1 to 18 digits and is then discarded: "20240307143000.123" reads as
    // 14:30:00, but "20240307143000." is refused.
    if (whole.size() != 14 || (dot >= 0 && !digitsValue(text.sliced(dot + 1))))
        return std::nullopt;
    for (const char c : whole) {
        if (!isDigit(c))
            return std::nullopt;
    }
    // Dereferencing without a check relies on the loop above, which has proved all 14 characters
    // to be digits.
    const auto number = [&whole](qsizetype from, qsizetype count) {
        return int(*digitsValue(whole.sliced(from, count)));
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString machineTime(const QDateTime &moment)
{
    // The format carries no zone, so the moment is converted to UTC first, which is how
    // parseMachineTime() reads it back. Fractions of a second are lost.
    return moment.toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// The result names the wanted facts that are already on as well as those that are off, because the
// request replaces the whole selection. "type*;size*;unix.mode;" gives "type;size;unix.mode;", and
// "type*;size*;" gives an empty string, as nothing needs switching on.
QString machineFactsToSwitchOn(QStringView offered)
{
    static const QStringList read {u"type"_s, u"size"_s, u"modify"_s, u"unix.mode"_s,
        u"unix.owner"_s, u"unix.group"_s, u"unix.uid"_s, u"unix.gid"_s};
    QString wanted;
    bool anyOff = false;
    for (QStringView fact : offered.split(u';', Qt::SkipEmptyParts)) {
        fact = fact.trimmed();
        const bool on = fact.endsWith(u'*');
        if (on)
            fact.chop(1);
        if (!read.contains(fact, Qt::CaseInsensitive))
            continue;
        anyOff = anyOff || !on;
        wanted += fact.toString() + u';';
    }
    return anyOff ? wanted : QString();
}

std::optional<RemoteEntry> parseMachineListingLine(QByteArrayView line)
{
    return parseMachineListingLine(line, nullptr);
}

std::optional<RemoteEntry> parseMachineListingLine(QByteArrayView line, const RemoteEntry *previous)
{
    // Static so that the references below have a living string to bind to when there is no
    // previous entry.
    static const QString none;
    const QString &previousOwner = previous ? previous->owner : none;
    const QString &previousGroup = previous ? previous->group : none;
    // The first space ends the facts, so later ones belong to the name: "size=5; a b" names "a b".
    // A line starting with a space has no facts and still gives an entry.
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return std::nullopt;
    const QByteArrayView name = line.sliced(space + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return std::nullopt;
    RemoteEntry entry;
    EntryType type = EntryType::unknown;
    // A name is preferred to a number, whichever comes first.
    std::optional<QString> ownerName, ownerNumber, groupName, groupNumber;
    QByteArrayView facts = line.first(space);
    while (!facts.isEmpty()) {
        const qsizetype end = facts.indexOf(';');
        // Every fact ends with ";"; a line that breaks the form is no entry.
        if (end < 0)
            return std::nullopt;
        const QByteArrayView fact = facts.first(end);
        facts = facts.sliced(end + 1);
        // Splitting at the first "=" keeps later ones in the value, which typeOf() needs for
        // "type=OS.unix=slink:/target".
        const qsizetype equals = fact.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const QByteArrayView key = fact.first(equals);
        const QByteArrayView value = fact.sliced(equals + 1);
        // A repeated fact overwrites the earlier one, even when its own value is unreadable.
        if (equalsIgnoringCase(key, "type"))
            type = typeOf(value);
        else if (equalsIgnoringCase(key, "size"))
            entry.size = digitsValue(value);
        else if (equalsIgnoringCase(key, "modify"))
            entry.modified = parseMachineTime(value);
        else if (equalsIgnoringCase(key, "unix.mode"))
            entry.permissions = octalMode(value);
        else if (equalsIgnoringCase(key, "unix.owner"))
            ownerName = accountName(value, previousOwner);
        else if (equalsIgnoringCase(key, "unix.uid"))
            ownerNumber = digitsValue(value) ? accountName(value, previousOwner) : std::nullopt;
        else if (equalsIgnoringCase(key, "unix.group"))
            groupName = accountName(value, previousGroup);
        else if (equalsIgnoringCase(key, "unix.gid"))
            groupNumber = digitsValue(value) ? accountName(value, previousGroup) : std::nullopt;
    }
    if (type == EntryType::thisOrParent)
        return std::nullopt;
    std::optional<QString> text = strictUtf8(name);
    if (!text)
        return std::nullopt;
    entry.name = std::move(*text);
    entry.kind
        = type == EntryType::directory ? RemoteEntry::Kind::directory : RemoteEntry::Kind::file;
    entry.isSymbolicLink = type == EntryType::link;
    entry.modifiedIsExact = entry.modified.has_value();
    // An owner name that was empty or not valid UTF-8 is absent here, so the number takes its
    // place; with neither, the text is empty.
    entry.owner = ownerName.value_or(ownerNumber.value_or(QString()));
    entry.group = groupName.value_or(groupNumber.value_or(QString()));
    return entry;
}

QList<RemoteEntry> MachineListingStream::feed(QByteArrayView bytes)
{
    // Bytes kept from earlier calls hold no line feed, so one found before this position can only
    // be the -1 of no match.
    const qsizetype scannedBefore = m_pending.size();
    m_pending.append(bytes);
    const qsizetype lastBreak = m_pending.lastIndexOf('\n');
    if (lastBreak < scannedBefore)
        return {};
    // The lines are views into m_pending, so they must be parsed before the bytes are removed.
    QList<RemoteEntry> entries = parseLines(QByteArrayView(m_pending).first(lastBreak + 1));
    m_pending.remove(0, lastBreak + 1);
    return entries;
}

QList<RemoteEntry> MachineListingStream::finish()
{
    QList<RemoteEntry> entries = parseLines(m_pending);
    m_pending.clear();
    return entries;
}

QList<RemoteEntry> MachineListingStream::parseLines(QByteArrayView bytes)
{
    QList<RemoteEntry> entries;
    while (!bytes.isEmpty()) {
        const qsizetype lineFeed = bytes.indexOf('\n');
        QByteArrayView line = lineFeed < 0 ? bytes : bytes.first(lineFeed);
        bytes = lineFeed < 0 ? QByteArrayView() : bytes.sliced(lineFeed + 1);
        // Lines may end in CR LF or a bare LF; a CR left on would become part of the name.
        if (line.endsWith('\r'))
            line.chop(1);
        // The pointer reaches into entries and is used only before the append, which may move the
        // elements. The first line of each call has no previous entry, which costs a fresh string
        // but changes no result.
        const RemoteEntry *previous = entries.isEmpty() ? nullptr : &entries.constLast();
        if (std::optional<RemoteEntry> entry = parseMachineListingLine(line, previous))
            entries.append(std::move(*entry));
    }
    return entries;
}

} // namespace Orvanta::Private
