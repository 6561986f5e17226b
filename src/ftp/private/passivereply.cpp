/*
 * Turns the text of a passive mode reply into the port of the data connection and, for the comma
 * form, the host too. Both parsers first cut out the text between the parentheses, check its
 * shape, and only then read numbers. A reply that fails a check is thrown back whole inside the
 * error, and nothing is kept between calls.
 */
#include "ftp/private/passivereply.h"

#include <optional>

#include <QList>
#include <QStringList>

#include "common/textrules.h"
#include "remote/ftperror.h"

namespace Orvanta::Private {

namespace {

FTPError addressError(QStringView reply)
{
    return FTPError::invalidResponse(
        QStringLiteral("Could not parse passive mode address from response: ") + reply.toString());
}

FTPError portError(QStringView reply)
{
    return FTPError::invalidResponse(
        QStringLiteral("Could not parse passive mode port from response: ") + reply.toString());
}

bool isValidPort(qint64 port)
{
    return port >= 0 && port <= 65535;
}

// The text between the first "(" and the first ")", when the one comes before the other.
std::optional<QStringView> parenthesised(QStringView reply)
{
    const qsizetype open = reply.indexOf(u'(');
    const qsizetype close = reply.indexOf(u')');
    // With ")" ahead of "(" the length below would be negative, so that order counts as no
    // parentheses. "()" gives an empty view rather than nothing.
    if (open < 0 || close < 0 || open >= close)
        return std::nullopt;
    return reply.sliced(open + 1, close - open - 1);
}

} // namespace

PassiveAddress parsePassiveMode(QStringView reply)
{
    const std::optional<QStringView> inner = parenthesised(reply);
    if (!inner)
        throw addressError(reply);
    const QList<QStringView> pieces = inner->split(u',');
    if (pieces.size() != 6)
        throw addressError(reply);
    const std::optional<qint64> high = parseDecimalInteger(pieces[4]);
    const std::optional<qint64> low = parseDecimalInteger(pieces[5]);
    if (!high || !low)
        throw portError(reply);
    // The port is high * 256 + low, so "4,1" gives 1025. The pieces are 64-bit values from the
    // server, so overflow is checked before the range.
    qint64 scaled = 0;
    qint64 port = 0;
    if (__builtin_mul_overflow(*high, qint64(256), &scaled)
        || __builtin_add_overflow(scaled, *low, &port) || !isValidPort(port))
        throw portError(reply);
    PassiveAddress address;
    address.host = QStringList {pieces[0].toString(), pieces[1].toString(), pieces[2].toString(),
        pieces[3].toString()}
                       .join(u'.');
    address.port = int(port);
    return address;
}

PassiveAddress parseExtendedPassiveMode(QStringView reply)
{
    // RFC 2428: "(" d d d port d ")" with one printable delimiter d repeated.
    const std::optional<QStringView> inner = parenthesised(reply);
    // Five is the shortest form, as in "|||1|", and makes the fixed positions read below exist.
    if (!inner || inner->size() < 5)
        throw portError(reply);
    const QChar delimiter = inner->front();
    if (delimiter.unicode() < 33 || delimiter.unicode() > 126 || inner->at(1) != delimiter
        || inner->at(2) != delimiter || inner->back() != delimiter)
        throw portError(reply);
    // Three delimiters in front and one behind are dropped: "|||6446|" has 8 characters, so 4 are
    // taken from position 3.
    const QStringView digits = inner->sliced(3, inner->size() - 4);
    // Refuses a sign or a blank here, whatever parseDecimalInteger would accept.
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            throw portError(reply);
    }
    const std::optional<qint64> port = parseDecimalInteger(digits);
    if (!port || !isValidPort(*port))
        throw portError(reply);
    PassiveAddress address;
    address.port = int(*port);
    return address;
}

} // namespace Orvanta::Private
