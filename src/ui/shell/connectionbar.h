#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace Orvanta {

class SessionManager;

/// @brief The bar at the top of the connected pane: a green dot, the connected site's name
/// on one line ("Connected" without a site), a lock while the connection is encrypted
/// (the certificate's or the host key's details on hover and on click) and the disconnect button.
class ConnectionBar final : public QWidget
{
    Q_OBJECT

public:
    ConnectionBar(SessionManager &session, QWidget *parent = nullptr);

    /// The full name the bar shows, before eliding it to the bar's width.
    QString title() const;
    QToolButton *lock() const { return m_lock; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateContents();
    void updateElidedTitle();
    void updateLock();
    void showCertificate();

    SessionManager &m_session;
    QLabel *m_dot = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_lock = nullptr;
    QToolButton *m_disconnect = nullptr;
};

} // namespace Orvanta
