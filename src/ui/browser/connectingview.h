#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Orvanta {

class SessionManager;

/// @brief What the remote pane shows while a connect is under way: the site being reached,
/// its host and port, a busy bar and Cancel (also Escape), which stops the attempt.
class ConnectingView final : public QWidget
{
    Q_OBJECT

public:
    ConnectingView(SessionManager &session, QWidget *parent = nullptr);

    QString title() const;
    QString description() const;
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void updateContents();

    SessionManager &m_session;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QProgressBar *m_busy = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace Orvanta
