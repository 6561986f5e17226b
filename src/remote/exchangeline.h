#pragma once

#include <functional>

#include <QString>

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

/// What stands for a secret in a logged line.
inline QString hiddenSecret()
{
    return QStringLiteral("••••");
}

} // namespace Orvanta
