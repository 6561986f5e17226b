#pragma once

#include <optional>

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace Orvanta {

class SessionManager;

/// @brief The bar under the connection bar: up to the parent directory; the current remote
/// path as one button per folder (a click goes there), which turns into an editable field on
/// Ctrl+L or a click on its empty part (Return goes to the typed path, Escape cancels); a new
/// folder; refresh.
class PathBar final : public QWidget
{
    Q_OBJECT

public:
    PathBar(SessionManager &session, QWidget *parent = nullptr);

    /// The parent of an absolute remote path, ignoring one trailing "/"; nothing for "/"
    /// and for an empty path.
    static std::optional<QString> parentDirectory(const QString &path);
    /// The folders of an absolute path with the path of each: "/", then one per component.
    static QList<std::pair<QString, QString>> crumbs(const QString &path);
    /// Where a typed path leads from @p current: an absolute one as typed, a relative one
    /// below @p current; nothing for an empty or blank text.
    static std::optional<QString> typedDestination(const QString &current, const QString &typed);

    QToolButton *upButton() const { return m_up; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *newFolderButton() const { return m_newFolder; }
    /// Opens a menu of Upload Files… and Upload Folder….
    QToolButton *uploadButton() const { return m_upload; }
    QLineEdit *pathField() const { return m_field; }
    QList<QToolButton *> crumbButtons() const { return m_crumbButtons; }
    bool isEditing() const;

    /// Shows the field with the current path selected, focused.
    void startEditing();
    void cancelEditing();
    void goUp();

Q_SIGNALS:
    void newFolderRequested();
    void uploadFilesRequested();
    void uploadFolderRequested();
    /// A typed path was taken with Return: the keyboard belongs to the listing it leads to.
    void typedPathAccepted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupCrumbs();
    void updateContents();
    void rebuildCrumbs();
    void commitEditing();

    SessionManager &m_session;
    QToolButton *m_up = nullptr;
    QStackedWidget *m_pathArea = nullptr;
    QWidget *m_crumbArea = nullptr;
    QHBoxLayout *m_crumbRow = nullptr;
    QList<QToolButton *> m_crumbButtons;
    QLineEdit *m_field = nullptr;
    QToolButton *m_newFolder = nullptr;
    QToolButton *m_upload = nullptr;
    QToolButton *m_refresh = nullptr;
    QString m_crumbPath;
};

} // namespace Orvanta
