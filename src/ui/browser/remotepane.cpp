/*
 * Puts together the pane for one session: a stack of three pages on top, with the folder batches
 * and the transfer queue below it in a splitter. The session's signals choose the page and switch
 * the shortcuts, the transfer manager's signals show or hide the queue, and the list's signals
 * refresh the status line. The path bar, filter field and file list do not know each other's
 * widgets; their requests and the keyboard focus are passed between them here. Panel heights are
 * read from LayoutSettings when a panel appears and written there when a border is dragged.
 */
#include "ui/browser/remotepane.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "session/remoteentrylistmodel.h"
#include "session/sessionmanager.h"
#include "transfers/transfermanager.h"
#include "ui/browser/connectingview.h"
#include "ui/shell/connectionbar.h"
#include "ui/shell/layoutsettings.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/emptystateview.h"
#include "ui/browser/filelist.h"
#include "ui/transfers/folderbatchesview.h"
#include "ui/browser/filelistsummary.h"
#include "ui/browser/filterfield.h"
#include "ui/browser/newfoldersheet.h"
#include "ui/browser/pathbar.h"
#include "ui/widgets/viewstyle.h"
#include "ui/transfers/transferqueueview.h"

namespace Orvanta {

RemotePane::RemotePane(const ViewEnvironment &environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("RemotePane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_notConnectedPage = setupNotConnectedPage();
    // This creates the path bar, the file list and the filter field, which setupActions and the
    // connections further down use, so it must run before them.
    m_connectedPage = setupConnectedPage();
    m_connectingPage = new ConnectingView(m_environment.session, this);
    m_pages->addWidget(m_notConnectedPage);
    m_pages->addWidget(m_connectingPage);
    m_pages->addWidget(m_connectedPage);
    // Transfers go on whatever the session does, so they stay in sight below every page;
    // the user drags the borders between the pages, Folders and the transfers.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("paneSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_pages);
    m_folderBatches = new FolderBatchesView(m_environment, m_splitter);
    m_splitter->addWidget(m_folderBatches);
    m_transferQueue = new TransferQueueView(m_environment.transferManager, m_splitter);
    m_splitter->addWidget(m_transferQueue);
    // A change in the window's height goes to the pages, while the panels keep theirs. The order
    // of pages, folder batches and transfers is also the index order that applyPanelHeights and
    // rememberPanelHeights count on.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 0);
    layout->addWidget(m_splitter);
    for (QWidget *panel :
        {static_cast<QWidget *>(m_folderBatches), static_cast<QWidget *>(m_transferQueue)})
        panel->installEventFilter(this);
    // The splitter reports a dragged border here but not a call of setSizes, so heights set by
    // applyPanelHeights are not stored again as the user's choice.
    connect(m_splitter, &QSplitter::splitterMoved, this, &RemotePane::rememberPanelHeights);
    setupActions();

    connect(&m_environment.session, &SessionManager::isConnectedChanged, this,
        &RemotePane::updateLayout);
    connect(&m_environment.session, &SessionManager::isConnectingChanged, this,
        &RemotePane::updateLayout);
    connect(&m_environment.session, &SessionManager::currentSiteChanged, this,
        &RemotePane::updateLayout);
    // The queue's visibility follows rows coming and going, not every progress report.
    connect(&m_environment.transferManager, &TransferManager::transferAdded, this,
        &RemotePane::updateQueueVisibility);
    connect(&m_environment.transferManager, &TransferManager::transfersRemoved, this,
        &RemotePane::updateQueueVisibility);
    connect(m_pathBar, &PathBar::newFolderRequested, this, &RemotePane::showNewFolderSheet);
    connect(m_pathBar, &PathBar::uploadFilesRequested, m_fileList, &FileList::chooseFilesToUpload);
    connect(
        m_pathBar, &PathBar::uploadFolderRequested, m_fileList, &FileList::chooseFolderToUpload);
    connect(m_pathBar, &PathBar::typedPathAccepted, this,
        [this] { m_fileList->setFocus(Qt::OtherFocusReason); });
    connect(m_fileList, &FileList::newFolderRequested, this, &RemotePane::showNewFolderSheet);
    connect(m_fileList, &FileList::selectionSummaryChanged, this, &RemotePane::updateStatusLine);
    // After every listing and every filter; the rows shown are the model's by then.
    connect(m_fileList->entryModel(), &RemoteEntryListModel::listingChanged, this,
        &RemotePane::updateStatusLine);
    connect(m_filterField, &FilterField::finished, this,
        [this] { m_fileList->setFocus(Qt::OtherFocusReason); });
    // The signals report only changes, so the state found at the start is applied once by hand.
    updateLayout();
    updateQueueVisibility();
    updateStatusLine();
}

bool RemotePane::showsConnectedLayout() const
{
    return m_pages->currentWidget() == m_connectedPage;
}

QWidget *RemotePane::setupNotConnectedPage()
{
    auto *page = new QWidget(this);
    new EmptyStateView(QStringLiteral("network"), tr("Not Connected"),
        tr("Choose a site from the sidebar to connect."), page);
    return page;
}

QWidget *RemotePane::setupConnectedPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_connectionBar = new ConnectionBar(m_environment.session, page);
    layout->addWidget(m_connectionBar);
    layout->addWidget(makeDivider(page));
    m_pathBar = new PathBar(m_environment.session, page);
    layout->addWidget(m_pathBar);
    layout->addWidget(makeDivider(page));
    // The list is made before the filter field, which needs its model, although the layout places
    // the field above the list.
    m_fileList = new FileList(m_environment, page);
    m_filterField = new FilterField(m_fileList->entryModel(), page);
    auto *filterRow = new QHBoxLayout;
    const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    filterRow->setContentsMargins(side, 4, side, 4);
    filterRow->addWidget(m_filterField);
    layout->addLayout(filterRow);
    layout->addWidget(makeDivider(page));
    layout->addWidget(m_fileList, 1);
    layout->addWidget(makeDivider(page));
    m_statusLine = new QLabel(page);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    // Plain text keeps characters such as "<" from being read as markup.
    m_statusLine->setTextFormat(Qt::PlainText);
    m_statusLine->setFont(TextStyle::caption(font()));
    m_statusLine->setForegroundRole(QPalette::PlaceholderText);
    m_statusLine->setContentsMargins(side, 4, side, 4);
    layout->addWidget(m_statusLine);
    return page;
}

// Creates a shortcut that works only while connected: updateLayout enables and disables everything
// collected in m_connectedActions. The action must also be added to the pane, since a shortcut
// belongs to the widget that holds its action. An action that should work while disconnected must
// not be made here.
QAction *RemotePane::addPaneAction(
    const QString &name, const QList<QKeySequence> &keys, Qt::ShortcutContext context)
{
    auto *action = new QAction(this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(context);
    addAction(action);
    m_connectedActions.append(action);
    return action;
}

void RemotePane::setupActions()
{
    // Backspace goes up only from inside the pane: elsewhere it edits text.
    QAction *up = addPaneAction(QStringLiteral("goUpAction"),
        {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::ALT | Qt::Key_Up)},
        Qt::WidgetWithChildrenShortcut);
    connect(up, &QAction::triggered, m_pathBar, &PathBar::goUp);
    QAction *refresh = addPaneAction(QStringLiteral("refreshAction"),
        {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, Qt::WindowShortcut);
    connect(refresh, &QAction::triggered, this, [this] { m_environment.session.refresh(); });
    QAction *editPath = addPaneAction(
        QStringLiteral("editPathAction"), {QKeySequence(Qt::CTRL | Qt::Key_L)}, Qt::WindowShortcut);
    connect(editPath, &QAction::triggered, m_pathBar, &PathBar::startEditing);
    // Ctrl+Shift+N is "New Site…"; F10 is the new-folder key of KDE's file manager.
    QAction *newFolder = addPaneAction(
        QStringLiteral("newFolderAction"), {QKeySequence(Qt::Key_F10)}, Qt::WindowShortcut);
    connect(newFolder, &QAction::triggered, this, &RemotePane::showNewFolderSheet);
    QAction *filter
        = addPaneAction(QStringLiteral("filterAction"), {QKeySequence::Find}, Qt::WindowShortcut);
    connect(filter, &QAction::triggered, this, [this] {
        m_filterField->setFocus(Qt::ShortcutFocusReason);
        // With the old filter selected, the next key typed replaces it.
        m_filterField->selectAll();
    });
}

void RemotePane::showNewFolderSheet()
{
    // The sheet deletes itself on closing, which empties the guarded pointer. The visibility test
    // covers a sheet that is closed but not deleted yet, so that a new one is opened instead of
    // raising the old one.
    if (m_newFolderSheet && m_newFolderSheet->isVisible()) {
        m_newFolderSheet->raise();
        return;
    }
    m_newFolderSheet = new NewFolderSheet(window());
    connect(m_newFolderSheet, &NewFolderSheet::createRequested, this, [this](const QString &name) {
        // The answer may come after the list is gone, so the continuation holds a guarded pointer
        // to it and does not use the pane. The new folder is selected by name, and the list gets
        // the keyboard that the sheet had.
        QPointer<FileList> list(m_fileList);
        m_environment.session.makeDirectory(name).then([list, name] {
            if (!list)
                return;
            list->selectName(name);
            list->setFocus(Qt::OtherFocusReason);
        });
    });
    // open returns at once, so the name arrives through the signal connected above, not as a
    // result here.
    m_newFolderSheet->open();
}

// Connecting comes before connected: if the session reports both, the connecting page is shown and
// the shortcuts stay off. Disabled actions do not answer their keys, so F5 or F10 does nothing on
// the other two pages.
void RemotePane::updateLayout()
{
    const SessionManager &session = m_environment.session;
    const bool connected = session.isConnected() && !session.isConnecting();
    if (session.isConnecting()) {
        m_pages->setCurrentWidget(m_connectingPage);
    } else {
        m_pages->setCurrentWidget(connected ? m_connectedPage : m_notConnectedPage);
    }
    for (QAction *action : m_connectedActions)
        action->setEnabled(connected);
}

void RemotePane::updateQueueVisibility()
{
    // Showing or hiding the panel sends the event that eventFilter waits for, which then sets the
    // heights again.
    m_transferQueue->setVisible(m_environment.transferManager.count() > 0);
}

// Watching the panels catches a change of visibility whoever makes it, such as the folder batches
// showing themselves. The ToParent events tell of the panel's own state, even while the window is
// not on screen. The event is only observed and goes on to the panel.
bool RemotePane::eventFilter(QObject *watched, QEvent *event)
{
    // A panel that appears takes the height it had last; the listing gives way.
    if ((watched == m_folderBatches || watched == m_transferQueue)
        && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        applyPanelHeights();
    return QWidget::eventFilter(watched, event);
}

// Shares out the present total anew. With sizes 500, 0 and 100 and stored heights of 150 and 120,
// the total of 600 becomes 330, 150 and 120. If the panels want more than there is, the pages
// still ask for 1 instead of a negative height, and the splitter fits the three values to its real
// height. isVisibleTo counts a panel as shown before the window itself is.
void RemotePane::applyPanelHeights()
{
    const int folders
        = m_folderBatches->isVisibleTo(this) ? LayoutSettings::folderPanelHeight() : 0;
    const int transfers
        = m_transferQueue->isVisibleTo(this) ? LayoutSettings::transferPanelHeight() : 0;
    const QList<int> sizes = m_splitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    m_splitter->setSizes({std::max(total - folders - transfers, 1), folders, transfers});
}

// A hidden panel is skipped, because its size in the splitter is not a height the user gave it;
// storing that would lose the remembered one.
void RemotePane::rememberPanelHeights()
{
    const QList<int> sizes = m_splitter->sizes();
    if (m_folderBatches->isVisibleTo(this))
        LayoutSettings::setFolderPanelHeight(sizes.at(1));
    if (m_transferQueue->isVisibleTo(this))
        LayoutSettings::setTransferPanelHeight(sizes.at(2));
}

// The most specific text wins: a selection first, then the filter's count of shown and all rows,
// such as 3 and 40, and otherwise the whole directory. The last one reads the session's entries,
// not the model's rows.
void RemotePane::updateStatusLine()
{
    const QList<RemoteEntry> selected = m_fileList->selectedEntries();
    const RemoteEntryListModel &model = *m_fileList->entryModel();
    if (!selected.isEmpty())
        m_statusLine->setText(FileListSummary::selectionText(selected));
    else if (model.isFiltered())
        m_statusLine->setText(
            FileListSummary::filteredText(model.rowCount(), model.unfilteredCount()));
    else
        m_statusLine->setText(FileListSummary::directoryText(m_environment.session.entries()));
}

} // namespace Orvanta
