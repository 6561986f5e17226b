/*
 * Builds one main window: a content view in the centre, a menu bar above it, and two sheets made
 * on demand. Actions that reach beyond this window (another window, help, quit) are only emitted
 * as signals for the owner to act on, while the new-site and About sheets are opened here. The
 * hidden-files setting lives in the shared session, so its menu item both writes to the session
 * and listens to it. The content view must exist before the constructor connects to its sites
 * pane.
 */
#include "ui/mainwindow.h"

#include <QMenuBar>

#include "session/sessionmanager.h"
#include "sites/sitestore.h"
#include "ui/aboutview.h"
#include "ui/browsersettings.h"
#include "ui/contentview.h"
#include "ui/siteeditorview.h"
#include "ui/sitespane.h"

namespace Orvanta {

MainWindow::MainWindow(const ViewEnvironment &environment, QWidget *parent)
    : QMainWindow(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_content = new ContentView(m_environment, this);
    setCentralWidget(m_content);
    setupMenus();
    connect(
        m_content->sitesPane(), &SitesPane::newSiteRequested, this, &MainWindow::showNewSiteSheet);
    resize(1000, 640);
}

void MainWindow::setupMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *newWindow = file->addAction(tr("New Window"), this, &MainWindow::newWindowRequested);
    newWindow->setObjectName(QStringLiteral("newWindow"));
    newWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction *newSite = file->addAction(tr("New Site…"), this, &MainWindow::showNewSiteSheet);
    newSite->setObjectName(QStringLiteral("newSite"));
    newSite->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    file->addSeparator();
    QAction *quit = file->addAction(tr("Quit"), this, &MainWindow::quitRequested);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence::Quit);
    // On macOS a menu role moves the action into the application menu, where users expect Quit;
    // elsewhere it stays under File.
    quit->setMenuRole(QAction::QuitRole);

    QMenu *view = menuBar()->addMenu(tr("&View"));
    QAction *hidden = view->addAction(tr("Show Hidden Files"));
    hidden->setObjectName(QStringLiteral("showHiddenFiles"));
    hidden->setCheckable(true);
    hidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    SessionManager &session = m_environment.session;
    // The initial state is set before the connection below is made, so opening a window does not
    // write the setting back.
    hidden->setChecked(session.showsHiddenFiles());
    // This also runs when the session's signal changes the check mark. The loop ends there,
    // because setChecked() with the value already shown emits nothing.
    connect(hidden, &QAction::toggled, &session, [&session](bool shows) {
        BrowserSettings::setShowsHiddenFiles(shows);
        session.setShowsHiddenFiles(shows);
    });
    // Every window shows the one session: a toggle in another window shows here too.
    connect(&session, &SessionManager::showsHiddenFilesChanged, hidden,
        [hidden, &session] { hidden->setChecked(session.showsHiddenFiles()); });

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
    // The QPointer turns null once the sheet is deleted, but a closed sheet may still exist, so
    // both tests are needed before it is raised instead of replaced.
    if (m_newSiteSheet && m_newSiteSheet->isVisible()) {
        m_newSiteSheet->raise();
        return;
    }
    m_newSiteSheet = new SiteEditorView(Site(), SiteEditorView::Mode::add, QString(), this);
    SiteStore &store = m_environment.siteStore;
    // The store is the connection's context object, so the captured reference is not used after
    // the store is gone.
    connect(m_newSiteSheet, &SiteEditorView::saveRequested, &store,
        [&store](const Site &site, const QString &password) { store.add(site, password); });
    m_newSiteSheet->open();
}

void MainWindow::showAbout()
{
    if (m_about && m_about->isVisible()) {
        m_about->raise();
        return;
    }
    m_about = new AboutView(this);
    // Deleting on close also clears m_about, so the next call builds a fresh view.
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->setWindowModality(Qt::WindowModal);
    m_about->open();
}

} // namespace Orvanta
