/*
 * Collects received bytes, cuts them at line feeds and groups the lines into replies. feed() only
 * appends; takeReply() pulls lines through takeRawLine() until a reply is whole, so a caller
 * alternates the two until one comes out. The members carry an unfinished line and an unfinished
 * reply from one call to the next. A "Reply too long" error leaves them filled, and clear()
 * empties them.
 */
#include "ftp/private/replyreader.h"

#include <algorithm>
#include <limits>

#include <QTextBoundaryFinder>

#include "common/textrules.h"
#include "remote/ftperror.h"

namespace Orvanta::Private {

namespace {

FTPError replyTooLong()
{
    return FTPError::invalidResponse(QStringLiteral("Reply too long"));
}

bool isAsciiDigit(QStringView character)
{
    return character.size() == 1 && character[0] >= u'0' && character[0] <= u'9';
}

// The three digits that open a multi-line reply, or nothing for a single-line one.
QString multiLineCode(QStringView firstLine)
{
    // Compares whole characters, not code units, so a digit or hyphen with a combining mark on it
    // does not open a multi-line reply.
    const QList<QStringView> head = leadingCharacters(firstLine, 4);
    if (head.size() < 4 || head[3] != u"-")
        return {};
    for (qsizetype i = 0; i < 3; ++i) {
        if (!isAsciiDigit(head[i]))
            return {};
    }
    return firstLine.first(3).toString();
}

bool endsMultiLineReply(QStringView line, const QString &code)
{
    if (!line.startsWith(code))
        return false;
    if (line.size() == code.size())
        return true;
    // After "226-", the line "226 Done" ends the reply, while "226-more" and "2261" are still part
    // of it.
    const QList<QStringView> head = leadingCharacters(line, 4);
    return head.size() == 4 && head[0].size() == 1 && head[1].size() == 1 && head[2].size() == 1
        && head[3] == u" ";
}

} // namespace

void ReplyReader::feed(QByteArrayView bytes)
{
    m_buffer.append(bytes);
}

std::optional<QByteArray> ReplyReader::takeRawLine()
{
    // Bytes before m_scanned are known to hold no line feed, so a long line arriving in pieces is
    // not searched again from its start.
    const qsizetype lineFeed = m_buffer.indexOf('\n', m_scanned);
    if (lineFeed < 0) {
        m_scanned = m_buffer.size();
        if (m_buffer.size() > maximumReplyBytes)
            throw replyTooLong();
        return std::nullopt;
    }
    if (lineFeed > maximumReplyBytes)
        throw replyTooLong();
    QByteArray line = m_buffer.left(lineFeed);
    m_buffer.remove(0, lineFeed + 1);
    // The removal shifted the remaining bytes to the front, so the old search position no longer
    // applies.
    m_scanned = 0;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

std::optional<QString> ReplyReader::takeReply()
{
    while (std::optional<QByteArray> raw = takeRawLine()) {
        const QString line = QString::fromUtf8(*raw);
        // No lines held means no multi-line reply is open, so this line decides which kind begins.
        if (m_replyLines.isEmpty()) {
            m_replyCode = multiLineCode(line);
            if (m_replyCode.isEmpty())
                return line;
            m_replyLines.append(line);
            m_replyBytes = raw->size();
            continue;
        }
        // The extra byte stands for the "\n" that joins the lines: "123-a" and "123 b" count 5 + 1
        // + 5 = 11. The limit thus covers the whole reply, not just each line.
        m_replyBytes += raw->size() + 1;
        if (m_replyBytes > maximumReplyBytes)
            throw replyTooLong();
        m_replyLines.append(line);
        if (endsMultiLineReply(line, m_replyCode)) {
            const QString reply = m_replyLines.join(u'\n');
            m_replyLines.clear();
            m_replyBytes = 0;
            m_replyCode.clear();
            return reply;
        }
    }
    return std::nullopt;
}

bool ReplyReader::hasPendingInput() const
{
    return !m_buffer.isEmpty() || !m_replyLines.isEmpty();
}

void ReplyReader::clear()
{
    m_buffer.clear();
    m_scanned = 0;
    m_replyLines.clear();
    m_replyBytes = 0;
    m_replyCode.clear();
}

QList<QStringView> leadingCharacters(QStringView text, qsizetype count)
{
    QList<QStringView> characters;
    // Printable ASCII followed by ASCII is one character per code unit.
    const qsizetype probe = std::min(text.size(), count + 1);
    bool ascii = true;
    // The probe reaches one past count, since a combining mark there would belong to the last
    // character wanted.
    for (qsizetype i = 0; i < probe && ascii; ++i)
        ascii = text[i].unicode() >= 0x20 && text[i].unicode() < 0x7f;
    if (ascii) {
        for (qsizetype i = 0; i < std::min(text.size(), count); ++i)
            characters.append(text.sliced(i, 1));
        return characters;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype start = 0;
    while (characters.size() < count && start < text.size()) {
        const qsizetype end = finder.toNextBoundary();
        // The finder returns -1 when it has no further boundary; stopping here keeps the slice
        // length positive.
        if (end <= start)
            break;
        characters.append(text.sliced(start, end - start));
        start = end;
    }
    return characters;
}

int replyCode(QStringView reply)
{
    qsizetype length = 0;
    // A character may span several code units, so their sizes are added up to get the length to
    // cut.
    for (QStringView character : leadingCharacters(reply, 3))
        length += character.size();
    const std::optional<qint64> code = parseDecimalInteger(reply.first(length));
    // A code that is no number or does not fit an int becomes 0, which callers can compare like
    // any other code.
    if (!code || *code < std::numeric_limits<int>::min() || *code > std::numeric_limits<int>::max())
        return 0;
    return int(*code);
}

} // namespace Orvanta::Private
