/*
 * Builds the models that the main windows share, keeps them in step with the preferences, and
 * opens and tracks the windows. The constructor applies the stored settings before a window
 * exists; the site store waits for the first window. Each window receives the same models through
 * a ViewEnvironment and reports back through signals. Windows stay listed in m_windows until they
 * are destroyed, and the one that empties the list triggers lastWindowClosed.
 */
#include "ui/shell/orvantaapp.h"

#include "remote/namesegment.h"
#include "ui/help/helpwindow.h"
#include "sites/sitestore.h"
#include "ui/browser/browsersettings.h"
#include "ui/shell/dialogprovider.h"
#include "ui/shell/mainwindow.h"

namespace Orvanta {

// The session is built on m_transferManager, which the class declares before it and which
// therefore already exists here. Moving the session above it in the class would pass on an object
// not yet constructed.
OrvantaApp::OrvantaApp(SecretStore &secrets, DialogProvider &dialogs, QObject *parent)
    : QObject(parent)
    , m_secrets(secrets)
    , m_dialogs(dialogs)
    , m_session(m_transferManager)
{
    m_session.setShowsHiddenFiles(BrowserSettings::showsHiddenFiles());
    m_session.credentialRequests().setSecretStore(&m_secrets);
    followPreferences();
    followEditing();
}

// Falls back to the most recently opened window still listed when none is active, for example
// while another application has the focus. Without any window the result is null, and dialogs are
// then asked for with no parent.
QWidget *OrvantaApp::frontWindow() const
{
    for (MainWindow *window : m_windows) {
        if (window->isActiveWindow())
            return window;
    }
    return m_windows.isEmpty() ? nullptr : m_windows.last();
}

void OrvantaApp::followEditing()
{
    connect(&m_editing, &EditingManager::copyReady, this,
        [this](const QUuid &, const QString &path, EditingManager::Application application) {
            m_dialogs.openLocalFile(
                frontWindow(), path, application == EditingManager::Application::chosen);
        });
    connect(&m_editing, &EditingManager::conflictFound, this, [this](const QUuid &id) {
        // The signal carries only an id, so the list is searched for it; -1 means the file is no
        // longer being edited and there is nothing to ask.
        const qsizetype index = [&] {
            for (qsizetype i = 0; i < m_editing.count(); ++i) {
                if (m_editing.fileAt(i).id == id)
                    return i;
            }
            return qsizetype(-1);
        }();
        if (index < 0)
            return;
        // The reference serves only to build the question. The answer callback captures the id
        // instead, because the list may have changed by the time the user replies.
        const EditedFile &file = m_editing.fileAt(index);
        // Keeping the server's file is the default; the copy keeps the changes either way.
        m_dialogs.confirm(frontWindow(),
            {tr("File Changed on the Server"),
                tr("\"%1\" has changed on the server since you opened it. Replace it with your "
                   "version?")
                    .arg(shownName(file.remotePath)),
                tr("Replace")},
            [this, id](bool replace) { m_editing.answerConflict(id, replace); });
    });
}

void OrvantaApp::followPreferences()
{
    const auto applyTransfersAtOnce
        = [this] { m_transferManager.setTransfersAtOnce(m_preferences.transfersAtOnce()); };
    const auto applySpeedLimits = [this] {
        m_transferManager.setSpeedLimits(
            m_preferences.downloadLimit(), m_preferences.uploadLimit());
    };
    const auto applyExistingFiles = [this] {
        // Left empty for "ask", so no ready-made answer is passed on; the other choices each fill
        // in one.
        std::optional<TransferBatch::ConflictAnswer> answer;
        switch (m_preferences.existingFiles()) {
        case Preferences::ExistingFiles::ask:
            break;
        case Preferences::ExistingFiles::skip:
            answer = TransferBatch::ConflictAnswer::skip;
            break;
        case Preferences::ExistingFiles::replace:
            answer = TransferBatch::ConflictAnswer::replace;
            break;
        case Preferences::ExistingFiles::resume:
            answer = TransferBatch::ConflictAnswer::resume;
            break;
        }
        m_folderTransfers.setExistingFilesAnswer(answer);
    };
    const auto applyKeepsTimes = [this] {
        m_transferManager.setKeepsModificationTimes(m_preferences.keepsModificationTimes());
    };
    // Each setting is applied once by hand, since the change signals report only later changes;
    // the same lambdas are then connected to those signals.
    applyTransfersAtOnce();
    applySpeedLimits();
    applyExistingFiles();
    applyKeepsTimes();
    connect(&m_preferences, &Preferences::transfersAtOnceChanged, this, applyTransfersAtOnce);
    connect(&m_preferences, &Preferences::speedLimitsChanged, this, applySpeedLimits);
    connect(&m_preferences, &Preferences::existingFilesChanged, this, applyExistingFiles);
    connect(&m_preferences, &Preferences::keepsModificationTimesChanged, this, applyKeepsTimes);
}

OrvantaApp::~OrvantaApp()
{
    // Windows closed by nobody yet go before the models they show.
    const QList<MainWindow *> windows = m_windows;
    for (MainWindow *window : windows) {
        // Without this, deleting the window would run the handler from newWindow(), which edits
        // m_windows and would announce lastWindowClosed during teardown.
        disconnect(window, nullptr, this, nullptr);
        delete window;
    }
}

// Creates the store on the first call and returns the same one afterwards, so the sitesChanged
// connection is made only once.
SiteStore &OrvantaApp::ensureSiteStore()
{
    if (!m_siteStore) {
        m_siteStore = std::make_unique<SiteStore>(m_secrets);
        // A connection saved as a site, or the connected site renamed, is named anew at once.
        SiteStore *store = m_siteStore.get();
        connect(store, &SiteStore::sitesChanged, &m_session, [this, store] {
            const std::optional<Site> &current = m_session.currentSite();
            if (!current)
                return;
            // Sites are matched by id, so a renamed site is still recognised as the connected one.
            for (const Site &site : store->sites()) {
                if (site.id == current->id)
                    m_session.followSavedSite(site);
            }
        });
    }
    return *m_siteStore;
}

// The window is already shown when the address is handed over, so an alert about an unreadable
// address has a visible window to open over.
MainWindow *OrvantaApp::openAddress(const QString &address)
{
    MainWindow *window = newWindow();
    window->openAddress(address);
    return window;
}

MainWindow *OrvantaApp::newWindow()
{
    const ViewEnvironment environment {ensureSiteStore(), m_session, m_transferManager, m_dialogs,
        m_folderTransfers, &m_preferences, &m_editing};
    auto *window = new MainWindow(environment);
    m_windows.append(window);
    connect(window, &MainWindow::newWindowRequested, this, &OrvantaApp::newWindow);
    connect(window, &MainWindow::helpRequested, this, [] { HelpWindow::show(); });
    connect(window, &MainWindow::quitRequested, this, &OrvantaApp::quitRequested);
    // By the time this runs the MainWindow part of the object is gone; the captured pointer may
    // only be compared with the list entries, not dereferenced.
    connect(window, &QObject::destroyed, this, [this, window] {
        m_windows.removeOne(window);
        if (m_windows.isEmpty())
            Q_EMIT lastWindowClosed();
    });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace Orvanta
