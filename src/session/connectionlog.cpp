/*
 * Appends lines to a bounded log, announces changes by signal and formats lines for display.
 */
#include "session/connectionlog.h"

namespace Orvanta {

ConnectionLog::ConnectionLog(QObject *parent)
    : QObject(parent)
{ }

void ConnectionLog::append(const ExchangeLine &line)
{
    m_lines.push_back(line);
    if (qsizetype(m_lines.size()) > capacity)
        m_lines.pop_front();
    Q_EMIT lineAppended(line);
}

void ConnectionLog::clear()
{
    // Clearing an empty log emits nothing.
    if (m_lines.empty())
        return;
    m_lines.clear();
    Q_EMIT cleared();
}

QString ConnectionLog::displayText(const ExchangeLine &line)
{
    const QChar arrow = line.direction == ExchangeLine::Direction::sent ? u'→' : u'←';
    // The text goes in last, so a "%1" within it is not taken for a placeholder.
    return QStringLiteral("[%1] %2 %3").arg(line.connection).arg(arrow).arg(line.text);
}

} // namespace Orvanta
