#pragma once

#include <atomic>
#include <functional>

#include <QString>
#include <QStringView>

namespace Orvanta {

/// @brief One line of a connection's conversation with its server, for the connection log.
struct ExchangeLine
{
    enum class Direction { sent, received };

    /// Tells apart the connections of one client and of its siblings: 1, 2, … in the order
    /// they were opened in this run.
    int connection = 0;
    Direction direction = Direction::sent;
    /// The line as sent or received, secrets already replaced by "••••".
    QString text;

    friend bool operator==(const ExchangeLine &, const ExchangeLine &) = default;
};

/// Told of each line an engine sends or receives; called on the I/O thread.
using ExchangeCallback = std::function<void(const ExchangeLine &line)>;

/// The number of the next connection opened in this run, for ExchangeLine::connection; one
/// count for every engine.
inline int nextConnectionNumber()
{
    static std::atomic<int> opened {0};
    return ++opened;
}

/// Text from outside (a server's words, a name) as one line of the log: control characters
/// and line and paragraph separators become "\xNN" or "\uNNNN", everything else stays.
QString loggableText(QStringView text);

/// What stands for a secret in a logged line.
inline QString hiddenSecret()
{
    return QStringLiteral("••••");
}

} // namespace Orvanta
