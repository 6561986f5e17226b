/*
 * Chooses the SHA-256 command from what a server offers and reads the digest out of its reply.
 * Both parsers check the code with replyText, then consume the reply word by word with takeWord,
 * which shortens the same view each time; what remains at the end is compared with the path. Any
 * deviation gives nothing rather than a doubtful digest.
 */
#include "ftp/private/hashreply.h"

#include <QList>

#include "common/textrules.h"

namespace Orvanta::Private {

namespace {

constexpr qsizetype sha256HexDigits = 64;

std::optional<QByteArray> digestOf(QStringView hex)
{
    if (hex.size() != sha256HexDigits)
        return std::nullopt;
    // fromHex skips characters that are not hexadecimal, so without this check a damaged digest
    // would come out shorter.
    for (const QChar c : hex)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    return QByteArray::fromHex(hex.toLatin1());
}

/// The text after "CODE " of a one-line reply with one of the two codes; nothing otherwise.
std::optional<QStringView> replyText(QStringView reply, QStringView code, QStringView otherCode)
{
    // The length test comes before at(3), which needs a fourth character.
    if (reply.contains(u'\n') || reply.size() < 4 || reply.at(3) != u' ')
        return std::nullopt;
    if (reply.first(3) != code && reply.first(3) != otherCode)
        return std::nullopt;
    return reply.sliced(4);
}

/// Splits off the first blank-separated word of @p text (one blank between the words).
QStringView takeWord(QStringView &text)
{
    const qsizetype blank = text.indexOf(u' ');
    const QStringView word = blank < 0 ? text : text.first(blank);
    text = blank < 0 ? QStringView() : text.sliced(blank + 1);
    return word;
}

} // namespace

std::optional<HashSupport> hashSupport(
    bool offersHash, QStringView hashParameters, bool offersXsha256)
{
    if (offersHash) {
        // For "SHA-1;SHA-256*;MD5" the second item loses its star and gives hash with
        // sha256Selected true.
        for (QStringView algorithm : hashParameters.split(u';')) {
            algorithm = algorithm.trimmed();
            const bool selected = algorithm.endsWith(u'*');
            if (selected)
                algorithm.chop(1);
            if (algorithm.compare(u"SHA-256", Qt::CaseInsensitive) == 0)
                return HashSupport {HashCommand::hash, selected};
        }
    }
    if (offersXsha256)
        return HashSupport {HashCommand::xsha256, true};
    return std::nullopt;
}

std::optional<QByteArray> parseHashReply(QStringView reply, QStringView path)
{
    std::optional<QStringView> text = replyText(reply, u"213", u"213");
    if (!text)
        return std::nullopt;
    if (takeWord(*text).compare(u"SHA-256", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QStringView range = takeWord(*text);
    const qsizetype dash = range.indexOf(u'-');
    // "0-1023" passes; "5-1023" covers only part of the file and is refused, as is an end that
    // begins with a sign.
    if (dash < 0 || range.first(dash) != u"0"
        || !parseDecimalInteger(range.sliced(dash + 1)).has_value()
        || !range.sliced(dash + 1).front().isDigit())
        return std::nullopt;
    const std::optional<QByteArray> digest = digestOf(takeWord(*text));
    // The rest is the name as the server read it: exactly what was asked, spaces and all.
    if (!digest || *text != path)
        return std::nullopt;
    return digest;
}

std::optional<QByteArray> parseXsha256Reply(QStringView reply, QStringView path)
{
    std::optional<QStringView> text = replyText(reply, u"213", u"250");
    if (!text)
        return std::nullopt;
    const std::optional<QByteArray> digest = digestOf(takeWord(*text));
    // An empty rest means the server left the name out, which is accepted here but not for HASH.
    if (!digest || (!text->isEmpty() && *text != path))
        return std::nullopt;
    return digest;
}

} // namespace Orvanta::Private
