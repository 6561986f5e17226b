#pragma once

#include <functional>
#include <optional>

#include <QMainWindow>
#include <QPointer>

#include "sites/site.h"
#include "ui/shell/viewenvironment.h"

class QMenu;

namespace Orvanta {

class AboutView;
class ConnectionLogWindow;
class EditingWindow;
class ContentView;
class PreferencesDialog;
class SiteEditorView;

/// @brief One main window: the content view, the File, Edit, View and Help menus, and the new-site,
/// quick-connect and About sheets, which open over this window only, one of each at a time;
/// the new-site sheet opens from the menu and at the sidebar's request. A server reached
/// through "Connect to Server…" is not saved until "Save as Site…". Requests that concern
/// the whole application (another window, help, quit) are announced for the shell to carry
/// out.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(const ViewEnvironment &environment, QWidget *parent = nullptr);
    ~MainWindow() override;

    ContentView *contentView() const { return m_content; }
    /// The File menu's entries for the pairs the connected site remembers.
    QMenu *synchronizeAgainMenu() const { return m_synchronizeAgain; }

    void showNewSiteSheet();
    void showQuickConnectSheet();
    /// Opens the preferences beside this window, or brings them forward.
    void showPreferences();
    /// Connects to the server of an address ("ftp://user@host:port/path") without saving a
    /// site and opens its folder; its password serves this connection only. An address
    /// that cannot be read is answered with an alert that says why.
    void openAddress(const QString &address);
    /// Offers the server of the quick connection to be kept as a site.
    void showSaveAsSiteSheet();
    void showAbout();
    /// Opens the connection log, or raises it.
    void showLog();
    /// Opens the list of the files being edited, or raises it.
    void showEditing();
    /// Quits, after asking when transfers are running or waiting or edited files have
    /// changes not uploaded.
    void requestQuit();

Q_SIGNALS:
    void newWindowRequested();
    void helpRequested();
    void quitRequested();

protected:
    /// Closing the last window ends Orvanta: with transfers under way, it asks first.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /// A server connected to without a saved site, with the password it was given.
    struct QuickConnection
    {
        Site site;
        QString password;
        /// False for a password that came in an address: never offered to be saved.
        bool passwordMayBeKept = true;
        /// The folder to open once connected.
        QString path = QStringLiteral("/");
    };

    void setupMenus();
    /// Connects to a server that is not saved, then opens its folder; once connected, its
    /// address goes first in the recent addresses.
    void connectQuickly(const QuickConnection &connection);
    /// Keeps the window within the screen's available area, its minimum size too.
    void fitIntoScreen();
    /// Pins the certificate trusted for the quick connection and connects again with the
    /// password that was typed.
    void trustQuickConnection(const Site &site);
    /// The quick connection when it is the current connection and not saved yet.
    std::optional<QuickConnection> unsavedQuickConnection() const;
    void updateSaveAsSite();
    void updateUploads();
    /// One entry a folder pair the connected site remembers, each opening its comparison.
    void updateSynchronizeAgain();
    /// Runs @p quit at once, or once the user has agreed to stop the transfers and to leave
    /// changes not uploaded.
    void confirmQuit(const std::function<void()> &quit);
    qsizetype editsNotUploaded() const;

    ViewEnvironment m_environment;
    ContentView *m_content = nullptr;
    QPointer<SiteEditorView> m_newSiteSheet;
    QPointer<SiteEditorView> m_quickConnectSheet;
    QPointer<SiteEditorView> m_saveAsSiteSheet;
    bool m_quitConfirmed = false;
    std::optional<QuickConnection> m_quickConnection;
    QAction *m_saveAsSite = nullptr;
    QAction *m_uploadFiles = nullptr;
    QAction *m_uploadFolder = nullptr;
    QAction *m_synchronize = nullptr;
    QMenu *m_synchronizeAgain = nullptr;
    QPointer<AboutView> m_about;
    QPointer<ConnectionLogWindow> m_log;
    QPointer<EditingWindow> m_editing;
    QPointer<PreferencesDialog> m_preferences;
};

} // namespace Orvanta
