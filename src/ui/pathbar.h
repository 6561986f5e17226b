#pragma once

#include <optional>

#include <QWidget>

class QLabel;
class QToolButton;

namespace Orvanta {

class SessionManager;

/// @brief The bar under the connection bar: up to the parent directory, the current
/// remote path (selectable, monospaced) and refresh.
class PathBar final : public QWidget
{
    Q_OBJECT

public:
    PathBar(SessionManager &session, QWidget *parent = nullptr);

    /// The parent of an absolute remote path, ignoring one trailing "/"; nothing for "/"
    /// and for an empty path.
    static std::optional<QString> parentDirectory(const QString &path);

    QToolButton *upButton() const { return m_up; }
    QToolButton *refreshButton() const { return m_refresh; }
    QLabel *pathLabel() const { return m_path; }

private:
    void updateContents();
    void goUp();

    SessionManager &m_session;
    QToolButton *m_up = nullptr;
    QLabel *m_path = nullptr;
    QToolButton *m_refresh = nullptr;
};

} // namespace Orvanta
