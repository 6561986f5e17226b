#pragma once

#include <deque>

#include <QObject>
#include <QString>

#include "remote/exchangeline.h"

namespace Orvanta {

/// @brief The lines the session's connections sent and received, oldest first, as the log
/// window shows them. Holds at most `capacity` lines: each line past that drops the oldest,
/// so a long session never grows memory. The engine has replaced secrets already.
class ConnectionLog final : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype capacity = 5000;

    explicit ConnectionLog(QObject *parent = nullptr);

    const std::deque<ExchangeLine> &lines() const { return m_lines; }
    void append(const ExchangeLine &line);
    /// Starts the log afresh (a new connection attempt).
    void clear();

    /// "[1] → USER anna" or "[1] ← 230 Logged in": the connection, the direction, the line.
    static QString displayText(const ExchangeLine &line);

Q_SIGNALS:
    void lineAppended(const Orvanta::ExchangeLine &line);
    void cleared();

private:
    std::deque<ExchangeLine> m_lines;
};

} // namespace Orvanta
