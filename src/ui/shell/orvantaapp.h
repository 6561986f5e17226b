#pragma once

#include <memory>

#include <QList>
#include <QObject>

#include "editing/editingmanager.h"
#include "folders/foldertransfers.h"
#include "preferences/preferences.h"
#include "session/sessionmanager.h"
#include "transfers/queuestore.h"
#include "transfers/transfermanager.h"

namespace Orvanta {

class DialogProvider;
class MainWindow;
class SecretStore;
class SiteStore;

/// @brief The application shell: the long-lived models and the preferences, made once and
/// shared by every main window, and the windows themselves. The site store is made, and loads the
/// site file, when the first window's content is built. Announces when the last main
/// window has closed; other top-level windows (help) do not count.
class OrvantaApp final : public QObject
{
    Q_OBJECT

public:
    OrvantaApp(SecretStore &secrets, DialogProvider &dialogs, QObject *parent = nullptr);
    ~OrvantaApp() override;

    /// Opens another main window on the same models and brings it to the front.
    MainWindow *newWindow();
    /// Opens a new window that connects to the address and opens its folder; an address
    /// that cannot be read opens the window with the reason in an alert.
    MainWindow *openAddress(const QString &address);
    const QList<MainWindow *> &windows() const { return m_windows; }

    TransferManager &transferManager() { return m_transferManager; }
    FolderTransfers &folderTransfers() { return m_folderTransfers; }
    Preferences &preferences() { return m_preferences; }
    SessionManager &session() { return m_session; }
    EditingManager &editing() { return m_editing; }
    /// Null until the first window has been built.
    SiteStore *siteStore() const { return m_siteStore.get(); }

Q_SIGNALS:
    void lastWindowClosed();
    void quitRequested();

private:
    SiteStore &ensureSiteStore();
    /// Applies the preferences to the models, now and whenever one changes.
    void followPreferences();
    /// Opens copies as they arrive and asks before a change replaces a server's file that
    /// changed, over the window in front.
    void followEditing();
    QWidget *frontWindow() const;

    SecretStore &m_secrets;
    DialogProvider &m_dialogs;
    Preferences m_preferences;
    TransferManager m_transferManager;
    /// Brings the last run's queue back and keeps this one's.
    QueueStore m_queueStore {m_transferManager};
    FolderTransfers m_folderTransfers {m_transferManager};
    SessionManager m_session;
    EditingManager m_editing {m_transferManager};
    std::unique_ptr<SiteStore> m_siteStore;
    QList<MainWindow *> m_windows;
};

} // namespace Orvanta
