/*
 * Builds the menus around a ContentView and ties their actions to the session, the site store and
 * the dialogs. The session is shared by the windows, so actions are enabled from its signals and
 * not from what this window did last. What a window does keep is its latest quick connection, with
 * the password, so that it can be repeated after a trust decision or saved as a site. Both ways
 * out, the Quit action and closing the last window, pass through confirmQuit() while transfers run
 * or edits wait for upload.
 */
#include "ui/shell/mainwindow.h"

#include <algorithm>

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QCloseEvent>
#include <QDir>
#include <QLayout>

#include <QMenuBar>
#include <QMessageBox>

#include "editing/editingmanager.h"
#include "editing/privatecopy.h"
#include "preferences/preferences.h"
#include "session/sessionmanager.h"
#include "sites/recentaddresses.h"
#include "sites/serveraddress.h"
#include "sites/sitestore.h"
#include "transfers/transfermanager.h"
#include "ui/editing/editingwindow.h"
#include "ui/log/connectionlogwindow.h"
#include "ui/preferences/preferencesdialog.h"
#include "ui/shell/aboutview.h"
#include "ui/shell/layoutsettings.h"
#include "ui/browser/browsersettings.h"
#include "ui/browser/filelist.h"
#include "ui/browser/remotepane.h"
#include "ui/shell/contentview.h"
#include "ui/shell/dialogprovider.h"
#include "ui/sites/siteeditorview.h"
#include "ui/sites/sitespane.h"
#include "ui/sync/syncdialog.h"

namespace Orvanta {

MainWindow::MainWindow(const ViewEnvironment &environment, QWidget *parent)
    : QMainWindow(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("MainWindow"));
    // The window deletes itself when closed, so callbacks that may run later hold it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    m_content = new ContentView(m_environment, this);
    setCentralWidget(m_content);
    // The update methods called further down use actions created here, so the menus must come
    // first.
    setupMenus();
    connect(
        m_content->sitesPane(), &SitesPane::newSiteRequested, this, &MainWindow::showNewSiteSheet);
    connect(m_content, &ContentView::unsavedSiteTrusted, this, &MainWindow::trustQuickConnection);
    connect(m_content, &ContentView::unsavedSiteHostKeyTrusted, this,
        [this](const Site &site, const QString &fingerprint) {
            // The signal carries no password, so it is taken from the quick connection kept here,
            // provided that it is for the same site.
            if (m_quickConnection && m_quickConnection->site.id == site.id)
                m_environment.session.connect(site, m_quickConnection->password, fingerprint);
        });
    SessionManager &session = m_environment.session;
    connect(&session, &SessionManager::currentSiteChanged, this, &MainWindow::updateSaveAsSite);
    connect(&session, &SessionManager::isConnectedChanged, this, &MainWindow::updateSaveAsSite);
    connect(
        &m_environment.siteStore, &SiteStore::sitesChanged, this, &MainWindow::updateSaveAsSite);
    // The signals report changes only; this sets the state to begin with.
    updateSaveAsSite();
    connect(&session, &SessionManager::isConnectedChanged, this, &MainWindow::updateUploads);
    connect(&session, &SessionManager::isConnectingChanged, this, &MainWindow::updateUploads);
    connect(&m_environment.siteStore, &SiteStore::sitesChanged, this,
        &MainWindow::updateSynchronizeAgain);
    connect(
        &session, &SessionManager::currentSiteChanged, this, &MainWindow::updateSynchronizeAgain);
    updateUploads();
    // The size for a first run. With no stored geometry the restore below changes nothing, and
    // fitIntoScreen() then corrects whichever size came out.
    resize(1000, 640);
    restoreGeometry(LayoutSettings::windowGeometry());
    fitIntoScreen();
}

MainWindow::~MainWindow()
{
    // The last window to go leaves its size and place for the next run.
    LayoutSettings::setWindowGeometry(saveGeometry());
}

// Shrinks and moves the window so that it lies within the free area of its screen, frame included.
// It runs before the first showing and again on show events; a window that already fits keeps its
// size and place.
void MainWindow::fitIntoScreen()
{
    const QRect available = screen()->availableGeometry();
    // Before the window is shown its frame is not known: a title bar's height stands in.
    const QRect outer = frameGeometry();
    const QRect client = geometry();
    // The thickness of the frame on each side: with the outer corner at (100, 100) and the content
    // at (101, 130), left is 1 and top is 30.
    QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
        outer.right() - client.right(), outer.bottom() - client.bottom());
    if (frame.isNull())
        frame = QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
    // The largest content size that fits with its frame: 1920 by 1040 less a title bar of 30 gives
    // 1920 by 1010.
    const QSize room = available.marginsRemoved(frame).size();
    // The content's minimum gives way to a screen too small for it, so the window fits.
    const int menuHeight = menuBar()->sizeHint().height();
    // With room for 640 by 400 and a menu bar 24 high, the minimum drops to 640 by 376. On larger
    // screens it stays 720 by 480.
    m_content->setMinimumSize(QSize(720, 480).boundedTo(room - QSize(0, menuHeight)));
    // At once, so that the window's own minimum allows the size set below.
    layout()->activate();
    // The room is applied last, so it wins over the minimum size hint.
    const QSize size = this->size().expandedTo(minimumSizeHint()).boundedTo(room);
    QRect placed(geometry().topLeft(), size);
    const QRect inner = available.marginsRemoved(frame);
    // QRect::right() is left plus width minus 1, hence the 1 added back: in an area from 0 to
    // 1919, a window 1000 wide may start at 920 at most. The size was bounded by the room, so the
    // upper limit never falls below the lower one, as std::clamp requires.
    placed.moveLeft(std::clamp(placed.left(), inner.left(), inner.right() - size.width() + 1));
    placed.moveTop(std::clamp(placed.top(), inner.top(), inner.bottom() - size.height() + 1));
    setGeometry(placed);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Shown, the window knows its screen and frame.
    fitIntoScreen();
}

// Creates the menus once. Actions that depend on the session are kept in members for the update
// methods; Preferences and Editing appear only when the environment provides what they need.
void MainWindow::setupMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *newWindow = file->addAction(tr("New Window"), this, &MainWindow::newWindowRequested);
    newWindow->setObjectName(QStringLiteral("newWindow"));
    newWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction *newSite = file->addAction(tr("New Site…"), this, &MainWindow::showNewSiteSheet);
    newSite->setObjectName(QStringLiteral("newSite"));
    newSite->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    QAction *quickConnect
        = file->addAction(tr("Connect to Server…"), this, &MainWindow::showQuickConnectSheet);
    quickConnect->setObjectName(QStringLiteral("connectToServer"));
    quickConnect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_saveAsSite = file->addAction(tr("Save as Site…"), this, &MainWindow::showSaveAsSiteSheet);
    m_saveAsSite->setObjectName(QStringLiteral("saveAsSite"));
    file->addSeparator();
    m_uploadFiles = file->addAction(tr("Upload Files…"), this,
        [this] { m_content->remotePane()->fileList()->chooseFilesToUpload(); });
    m_uploadFiles->setObjectName(QStringLiteral("uploadFiles"));
    m_uploadFiles->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_uploadFolder = file->addAction(tr("Upload Folder…"), this,
        [this] { m_content->remotePane()->fileList()->chooseFolderToUpload(); });
    m_uploadFolder->setObjectName(QStringLiteral("uploadFolder"));
    // The path is read when the action is triggered, so the dialog starts from the folder the
    // session is in at that moment.
    m_synchronize = file->addAction(tr("Synchronize…"), this,
        [this] { SyncDialog::openFor(m_environment, m_environment.session.currentPath(), this); });
    m_synchronize->setObjectName(QStringLiteral("synchronize"));
    // Left empty here; updateSynchronizeAgain() fills it.
    m_synchronizeAgain = file->addMenu(tr("Synchronize Again"));
    m_synchronizeAgain->setObjectName(QStringLiteral("synchronizeAgain"));
    file->addSeparator();
    // Goes through requestQuit(), so that running transfers and pending edits are asked about
    // first.
    QAction *quit = file->addAction(tr("Quit"), this, &MainWindow::requestQuit);
    quit->setObjectName(QStringLiteral("quit"));
    // Some platform themes (qt6ct, the offscreen one) give the standard key no binding.
    const QList<QKeySequence> platformQuit = QKeySequence::keyBindings(QKeySequence::Quit);
    quit->setShortcuts(platformQuit.isEmpty()
            ? QList<QKeySequence> {QKeySequence(Qt::CTRL | Qt::Key_Q)}
            : platformQuit);
    quit->setMenuRole(QAction::QuitRole);

    // showPreferences() dereferences this pointer unchecked and relies on the action being absent
    // without it.
    if (m_environment.preferences) {
        QMenu *edit = menuBar()->addMenu(tr("&Edit"));
        QAction *preferences
            = edit->addAction(tr("Preferences…"), this, &MainWindow::showPreferences);
        preferences->setObjectName(QStringLiteral("preferences"));
        preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        preferences->setMenuRole(QAction::PreferencesRole);
    }

    QMenu *view = menuBar()->addMenu(tr("&View"));
    QAction *hidden = view->addAction(tr("Show Hidden Files"));
    hidden->setObjectName(QStringLiteral("showHiddenFiles"));
    hidden->setCheckable(true);
    hidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    SessionManager &session = m_environment.session;
    // Set before the connection below, so that taking over the session's state does not write it
    // back to the settings.
    hidden->setChecked(session.showsHiddenFiles());
    // The choice is stored for later and passed to the session. The session's signal then comes
    // back to setChecked(), which emits nothing for an unchanged state, so the loop ends there.
    connect(hidden, &QAction::toggled, &session, [&session](bool shows) {
        BrowserSettings::setShowsHiddenFiles(shows);
        session.setShowsHiddenFiles(shows);
    });
    // Every window shows the one session: a toggle in another window shows here too.
    connect(&session, &SessionManager::showsHiddenFilesChanged, hidden,
        [hidden, &session] { hidden->setChecked(session.showsHiddenFiles()); });
    view->addSeparator();
    QAction *showLog = view->addAction(tr("Show Log"), this, &MainWindow::showLog);
    showLog->setObjectName(QStringLiteral("showLog"));
    if (m_environment.editing) {
        QAction *showEditing = view->addAction(tr("Editing"), this, &MainWindow::showEditing);
        showEditing->setObjectName(QStringLiteral("showEditing"));
    }

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    QAction *helpAction = help->addAction(tr("Orvanta Help"), this, &MainWindow::helpRequested);
    helpAction->setObjectName(QStringLiteral("help"));
    // Where "?" needs Shift (Shift+/ on a US layout) the press arrives as Ctrl+Shift+?. The X11
    // and Wayland key maps also offer it without the Shift, but not every platform does, so
    // both are listed. Ctrl+Shift+/ must not be: on X11 that press would then match twice,
    // and an ambiguous shortcut does nothing.
    helpAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Question),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Question), QKeySequence(Qt::Key_F1)});
    QAction *about = help->addAction(tr("About Orvanta"), this, &MainWindow::showAbout);
    about->setObjectName(QStringLiteral("about"));
    about->setMenuRole(QAction::AboutRole);
}

void MainWindow::showNewSiteSheet()
{
    // One sheet per window: a second request brings the open one forward and keeps what was typed.
    if (m_newSiteSheet && m_newSiteSheet->isVisible()) {
        m_newSiteSheet->raise();
        return;
    }
    Site site;
    // A new site starts with the preferred security when there are preferences, and otherwise with
    // the default of Site.
    if (m_environment.preferences)
        site.security = m_environment.preferences->newSiteSecurity();
    m_newSiteSheet = new SiteEditorView(site, SiteEditorView::Mode::add, QString(), this);
    SiteStore &store = m_environment.siteStore;
    m_newSiteSheet->setPasswordsCanBeKept(store.canKeepPasswords());
    // The store is the context of the connection and is captured by reference, so saving does not
    // go through the window.
    connect(m_newSiteSheet, &SiteEditorView::saveRequested, &store,
        [&store](const Site &site, const QString &password) { store.add(site, password); });
    m_newSiteSheet->open();
}

void MainWindow::showPreferences()
{
    if (m_preferences) {
        m_preferences->raise();
        m_preferences->activateWindow();
        return;
    }
    m_preferences = new PreferencesDialog(*m_environment.preferences, this);
    // The check at the top relies on the pointer being null once the closed dialog is gone.
    m_preferences->setAttribute(Qt::WA_DeleteOnClose);
    m_preferences->show();
}

void MainWindow::showQuickConnectSheet()
{
    if (m_quickConnectSheet && m_quickConnectSheet->isVisible()) {
        m_quickConnectSheet->raise();
        return;
    }
    m_quickConnectSheet
        = new SiteEditorView(Site(), SiteEditorView::Mode::connect, QString(), this);
    // Successful quick connections come back here as suggestions; connectQuickly() records them.
    m_quickConnectSheet->offerRecentAddresses(RecentAddresses::list());
    // Saving in this mode connects and leaves the site store alone.
    connect(m_quickConnectSheet, &SiteEditorView::saveRequested, this,
        [this](const Site &site, const QString &password) {
            connectQuickly(QuickConnection {site, password});
        });
    m_quickConnectSheet->open();
}

// Turns an address into a quick connection, or tells the user why it was refused. The alert does
// not block, so the method returns at once either way.
void MainWindow::openAddress(const QString &address)
{
    const auto parsed = ServerAddress::parse(address);
    if (const auto *refusal = std::get_if<ServerAddress::Refusal>(&parsed)) {
        auto *alert = new QMessageBox(QMessageBox::Warning, tr("Could Not Open Address"),
            tr("Could not open the address: %1").arg(refusal->reason), QMessageBox::Ok, this);
        alert->setObjectName(QStringLiteral("addressAlert"));
        // The reason may repeat parts of the address, which must be shown as they are.
        alert->setTextFormat(Qt::PlainText);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->open();
        return;
    }
    const ServerAddress &server = std::get<ServerAddress>(parsed);
    // A password that came in the address is used to connect but marked as not to be kept, so
    // showSaveAsSiteSheet() leaves the field empty.
    connectQuickly(QuickConnection {server.toSite(), server.password.value_or(QString()),
        !server.password.has_value(), server.path});
}

// Starts a connection to a site that need not be in the store, and finishes the job once the
// attempt is over: the address is remembered and the requested folder opened.
void MainWindow::connectQuickly(const QuickConnection &connection)
{
    // Kept before connecting, because the session's signals run updateSaveAsSite(), which compares
    // the current site with this one.
    m_quickConnection = connection;
    SessionManager &session = m_environment.session;
    QPointer<MainWindow> self(this);
    // Copied for the continuation, which may run after the caller's object is gone.
    const Site site = connection.site;
    const QString path = connection.path;
    // The window may have closed, the attempt may have failed or another site may have taken over
    // by now; in each case nothing is remembered or opened.
    session.connect(site, connection.password).then([self, &session, site, path] {
        if (!self || !session.isConnected() || !session.currentSite()
            || session.currentSite()->id != site.id)
            return;
        // Built from the site alone; the password is not passed on.
        RecentAddresses::remember(ServerAddress::of(site));
        // The root needs no extra step.
        if (path != QStringLiteral("/"))
            session.navigate(path);
    });
}

void MainWindow::trustQuickConnection(const Site &site)
{
    // Ignores a site that this window did not connect to last, since the password at hand would
    // belong to another one.
    if (!m_quickConnection || m_quickConnection->site.id != site.id)
        return;
    // Kept here, so that the next connect and "Save as Site…" carry the pin.
    QuickConnection trusted = *m_quickConnection;
    // The site now holds the pinned certificate; the password, its keep mark and the path stay as
    // they were.
    trusted.site = site;
    connectQuickly(trusted);
}

// Gives the quick connection while it can still be saved: this window made it, the session is
// connected to that very site, and the store does not have it yet. Otherwise the result is empty.
std::optional<MainWindow::QuickConnection> MainWindow::unsavedQuickConnection() const
{
    const std::optional<Site> &current = m_environment.session.currentSite();
    if (!m_quickConnection || !m_environment.session.isConnected() || !current
        || current->id != m_quickConnection->site.id)
        return std::nullopt;
    const QList<Site> &saved = m_environment.siteStore.sites();
    // Saving keeps the id, so once the site is stored this turns true and "Save as Site…" is
    // disabled.
    const bool isSaved = std::any_of(
        saved.begin(), saved.end(), [&](const Site &site) { return site.id == current->id; });
    if (isSaved)
        return std::nullopt;
    return m_quickConnection;
}

void MainWindow::updateSaveAsSite()
{
    m_saveAsSite->setEnabled(unsavedQuickConnection().has_value());
}

void MainWindow::updateUploads()
{
    // Into the folder the window shows, which there is only once connected.
    const SessionManager &session = m_environment.session;
    // While a connection is being made there is no settled folder to upload to, even if the
    // session still counts as connected.
    const bool connected = session.isConnected() && !session.isConnecting();
    m_uploadFiles->setEnabled(connected);
    m_uploadFolder->setEnabled(connected);
    m_synchronize->setEnabled(connected);
    // The submenu depends on the same two states, so it is rebuilt along with them.
    updateSynchronizeAgain();
}

// Rebuilds the submenu from the folder pairs stored with the connected site. They are read from
// the store and not from the session's copy of the site, so a pair saved during the connection
// shows up too.
void MainWindow::updateSynchronizeAgain()
{
    // Deletes the old entries, so repeated calls do not pile up duplicates.
    m_synchronizeAgain->clear();
    const SessionManager &session = m_environment.session;
    const std::optional<Site> &current = session.currentSite();
    if (session.isConnected() && !session.isConnecting() && current) {
        for (const Site &site : m_environment.siteStore.sites()) {
            if (site.id != current->id)
                continue;
            for (const FolderPair &pair : site.folderPairs) {
                // The source comes first: an upload of "/home/me/www" reads "/home/me/www to
                // /srv/www", and the other direction has the remote path in front. Filling both
                // places in one arg() call leaves a "%1" within a path untouched.
                const QString text = pair.direction == FolderPair::Direction::upload
                    ? tr("%1 to %2").arg(QDir::toNativeSeparators(pair.localPath), pair.remotePath)
                    : tr("%1 to %2").arg(pair.remotePath, QDir::toNativeSeparators(pair.localPath));
                // A path may hold "&": it is shown, never taken for a shortcut.
                m_synchronizeAgain->addAction(
                    QString(text).replace(u'&', QStringLiteral("&&")), this, [this, pair] {
                        // The pair was captured by value, because the store's list may change
                        // before the entry is chosen.
                        SyncDialog::openFor(m_environment, pair.remotePath, this, pair);
                    });
            }
        }
    }
    // Disabled when nothing was added: not connected, a site that is not stored, or one without
    // pairs.
    m_synchronizeAgain->setEnabled(!m_synchronizeAgain->isEmpty());
}

void MainWindow::showSaveAsSiteSheet()
{
    // Checked again, although the action is disabled without one. The result is a copy, so the
    // sheet does not depend on later changes to m_quickConnection.
    const std::optional<QuickConnection> quick = unsavedQuickConnection();
    if (!quick)
        return;
    if (m_saveAsSiteSheet && m_saveAsSiteSheet->isVisible()) {
        m_saveAsSiteSheet->raise();
        return;
    }
    // The same id, so that the sidebar marks the saved site as the connected one.
    m_saveAsSiteSheet = new SiteEditorView(quick->site, SiteEditorView::Mode::add,
        quick->passwordMayBeKept ? quick->password : QString(), this);
    m_saveAsSiteSheet->setWindowTitle(tr("Save as Site"));
    SiteStore &store = m_environment.siteStore;
    // The sheet needs to know whether the store can hold a password at all, apart from whether
    // this one may be kept.
    m_saveAsSiteSheet->setPasswordsCanBeKept(store.canKeepPasswords());
    connect(m_saveAsSiteSheet, &SiteEditorView::saveRequested, &store,
        [&store](const Site &site, const QString &password) { store.add(site, password); });
    m_saveAsSiteSheet->open();
}

void MainWindow::showAbout()
{
    if (m_about && m_about->isVisible()) {
        m_about->raise();
        return;
    }
    m_about = new AboutView(this);
    // Made anew for each showing; the visibility check above covers the time between closing and
    // deletion.
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->setWindowModality(Qt::WindowModal);
    m_about->open();
}

void MainWindow::showLog()
{
    // Created on first use and not set to delete itself on closing, so the same window is shown
    // again later.
    if (!m_log)
        m_log = new ConnectionLogWindow(m_environment.session.log(), this);
    // Showing alone does not bring a window that is already open, or covered by others, to the
    // front.
    m_log->show();
    m_log->raise();
    m_log->activateWindow();
}

void MainWindow::showEditing()
{
    // There is nothing to list without an editing manager, and the menu has no entry for it then.
    if (!m_environment.editing)
        return;
    if (!m_editing)
        m_editing = new EditingWindow(m_environment, this);
    m_editing->show();
    m_editing->raise();
    m_editing->activateWindow();
}

qsizetype MainWindow::editsNotUploaded() const
{
    // Without an editing manager there are no edits to lose, so the count is 0.
    return m_environment.editing ? m_environment.editing->changesNotUploadedCount() : 0;
}

void MainWindow::requestQuit()
{
    // The callback runs at once when nothing is under way, and otherwise only after the user
    // agrees.
    confirmQuit([this] {
        // Quitting closes the windows, which must not ask again.
        m_quitConfirmed = true;
        Q_EMIT quitRequested();
    });
}

// Asks before the last window goes while there is work to lose. The question does not block, so
// closing is refused first and started again after a yes.
void MainWindow::closeEvent(QCloseEvent *event)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Other main windows count only while visible, so a hidden one does not keep this from being
    // the last.
    const bool last = std::none_of(windows.begin(), windows.end(), [this](QWidget *widget) {
        return widget != this && qobject_cast<MainWindow *>(widget) && widget->isVisible();
    });
    const bool workUnderWay
        = m_environment.transferManager.activeCount() > 0 || editsNotUploaded() > 0;
    // With another window open the application goes on, and its transfers with it, so there is
    // nothing to ask. A confirmed quit passes here as well.
    if (!last || !workUnderWay || m_quitConfirmed) {
        QMainWindow::closeEvent(event);
        return;
    }
    // Keeps the window open while the question is shown. After a yes the flag is set and close()
    // leads back here, where it now goes through.
    event->ignore();
    confirmQuit([this] {
        m_quitConfirmed = true;
        close();
    });
}

// Runs the callback at once if no transfer is active and no edit is pending; otherwise it asks,
// and a refusal drops the callback.
void MainWindow::confirmQuit(const std::function<void()> &quit)
{
    const qsizetype active = m_environment.transferManager.activeCount();
    const qsizetype edits = editsNotUploaded();
    if (active == 0 && edits == 0) {
        quit();
        return;
    }
    // One or both parts may apply. With 2 transfers and 1 edit the text is "Quit and stop 2
    // transfers?", then the sentence on the edited file, then where its copy stays.
    QStringList sentences;
    if (active > 0) {
        sentences.append(active == 1 ? tr("Quit and stop 1 transfer?")
                                     : tr("Quit and stop %1 transfers?").arg(active));
    }
    if (edits > 0) {
        // Nothing is deleted: the copies with changes stay where they are.
        sentences.append(edits == 1
                ? tr("1 edited file has changes that are not on the server.")
                : tr("%1 edited files have changes that are not on the server.").arg(edits));
        sentences.append(tr("Their copies stay in %1.").arg(PrivateCopy::root()));
        // Added for edits alone, since the sentence on transfers already asks the question.
        if (active == 0)
            sentences.append(tr("Quit anyway?"));
    }
    const QString text = sentences.join(u' ');
    // The callbacks passed in use this window directly, so they must not run if it was deleted
    // while the question was open.
    QPointer<MainWindow> self(this);
    m_environment.dialogs.confirm(
        this, {tr("Quit Orvanta"), text, tr("Quit")}, [self, quit](bool confirmed) {
            if (self && confirmed)
                quit();
        });
}

} // namespace Orvanta
