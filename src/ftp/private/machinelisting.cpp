#include "ftp/private/machinelisting.h"

#include <QDate>
#include <QStringDecoder>
#include <QTime>

namespace Orvanta::Private {

namespace {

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

} // namespace

std::optional<QDateTime> parseMachineTime(QByteArrayView text)
{
    const qsizetype dot = text.indexOf('.');
    const QByteArrayView whole = dot < 0 ? text : text.first(dot);
    if (whole.size() != 14 || (dot >= 0 && !digitsValue(text.sliced(dot + 1))))
        return std::nullopt;
    for (const char c : whole) {
        if (!isDigit(c))
            return std::nullopt;
    }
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
    return moment.toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
}

std::optional<RemoteEntry> parseMachineListingLine(QByteArrayView line)
{
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return std::nullopt;
    const QByteArrayView name = line.sliced(space + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return std::nullopt;
    RemoteEntry entry;
    EntryType type = EntryType::unknown;
    QByteArrayView facts = line.first(space);
    while (!facts.isEmpty()) {
        const qsizetype end = facts.indexOf(';');
        // Every fact ends with ";"; a line that breaks the form is no entry.
        if (end < 0)
            return std::nullopt;
        const QByteArrayView fact = facts.first(end);
        facts = facts.sliced(end + 1);
        const qsizetype equals = fact.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const QByteArrayView key = fact.first(equals);
        const QByteArrayView value = fact.sliced(equals + 1);
        if (equalsIgnoringCase(key, "type"))
            type = typeOf(value);
        else if (equalsIgnoringCase(key, "size"))
            entry.size = digitsValue(value);
        else if (equalsIgnoringCase(key, "modify"))
            entry.modified = parseMachineTime(value);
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
    return entry;
}

QList<RemoteEntry> MachineListingStream::feed(QByteArrayView bytes)
{
    const qsizetype scannedBefore = m_pending.size();
    m_pending.append(bytes);
    const qsizetype lastBreak = m_pending.lastIndexOf('\n');
    if (lastBreak < scannedBefore)
        return {};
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
        if (line.endsWith('\r'))
            line.chop(1);
        if (std::optional<RemoteEntry> entry = parseMachineListingLine(line))
            entries.append(std::move(*entry));
    }
    return entries;
}

} // namespace Orvanta::Private
