#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Orvanta::Private {

/// @brief Cuts the bytes of a control connection into lines and replies. It does no I/O:
/// the caller feeds whatever it received and asks for the next reply, so the
/// same reader serves the session, the drain after a failed transfer, and fuzzing.
///
/// A reply whose first line is "xyz-" (three digits and a hyphen) runs until a line that
/// begins with the same three digits and a blank, or is exactly those digits; the lines
/// between may be anything. Any other first line is a whole reply. Pending bytes without a
/// line feed, a line, or a reply larger than maximumReplyBytes end in invalidResponse
/// ("Reply too long").
class ReplyReader final
{
public:
    static constexpr qsizetype maximumReplyBytes = 1024 * 1024;

    void feed(QByteArrayView bytes);
    /// The next complete reply, its lines joined with "\n"; nothing while it is incomplete.
    /// Each line loses its line feed and one carriage return before it, and is decoded as
    /// UTF-8 with invalid bytes replaced. Lines of an incomplete reply are kept for the
    /// next call.
    std::optional<QString> takeReply();
    /// True when bytes or lines of an unfinished reply are held.
    bool hasPendingInput() const;
    void clear();

private:
    std::optional<QByteArray> takeRawLine();

    QByteArray m_buffer;
    qsizetype m_scanned = 0;
    QStringList m_replyLines;
    qsizetype m_replyBytes = 0;
    QString m_replyCode;
};

/// The first count user-perceived characters of text (fewer when the text is shorter).
QList<QStringView> leadingCharacters(QStringView text, qsizetype count);

/// The code of a reply: its first three characters read as a decimal integer, else 0.
int replyCode(QStringView reply);

} // namespace Orvanta::Private
