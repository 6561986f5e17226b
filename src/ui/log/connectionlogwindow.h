#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace Orvanta {

class ConnectionLog;

/// @brief The connection log in a window of its own: every line the session's connections
/// sent and received, as plain text that can be selected and copied, the newest at the
/// bottom and followed while the view is scrolled there. Holds no more lines than the log.
class ConnectionLogWindow final : public QWidget
{
    Q_OBJECT

public:
    ConnectionLogWindow(ConnectionLog &log, QWidget *parent);

    QPlainTextEdit *text() const { return m_text; }

private:
    void showAll();
    void appendLine(const QString &line);

    ConnectionLog &m_log;
    QPlainTextEdit *m_text = nullptr;
};

} // namespace Orvanta
