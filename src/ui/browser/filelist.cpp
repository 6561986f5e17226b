/*
 * Shows the session's current directory as a table and turns keys, clicks, menus and drops into
 * calls on the session, the transfers and the dialogs. Actions carry copies of the entries and the
 * directory, since the listing can change while a menu or dialog is open. Around a change of the
 * listing, rememberSelection stores ids and restoreSelection finds them again among the new rows.
 * Dialogs opened for one entry are tracked by its id in m_rowDialogs, so that a second request
 * raises the first dialog and a vanished entry closes its own.
 */
#include "ui/browser/filelist.h"

#include <algorithm>

#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

#include "editing/editingmanager.h"
#include "folders/foldertransfers.h"
#include "session/remoteentrylistmodel.h"
#include "session/sessionmanager.h"
#include "sites/serveraddress.h"
#include "transfers/transfer.h"
#include "transfers/transfermanager.h"
#include "ui/browser/browsersettings.h"
#include "ui/shell/dialogprovider.h"
#include "ui/widgets/emptystateview.h"
#include "ui/browser/filerow.h"
#include "ui/widgets/icons.h"
#include "ui/browser/renamesheet.h"
#include "ui/sync/syncdialog.h"
#include "ui/browser/savename.h"
#include "ui/properties/propertiesdialog.h"

namespace Orvanta {

namespace {

QString siteName(const SessionManager &session)
{
    return session.currentSite() ? session.currentSite()->name : QString();
}

/// A download of @p entry; the size its row gave spares the server a SIZE, an exact time an
/// MDTM. A link's listed size and time are the link's own, not those of the file it names, so
/// a link is asked. The row names the site shown now.
Transfer downloadOf(const SessionManager &session, const QString &localPath,
    const QString &remotePath, const RemoteEntry &entry)
{
    Transfer transfer(QUrl::fromLocalFile(localPath), remotePath, Transfer::Direction::download);
    transfer.siteName = siteName(session);
    if (!entry.isSymbolicLink) {
        transfer.listedSize = entry.size;
        if (entry.modifiedIsExact)
            transfer.listedModified = entry.modified;
    }
    return transfer;
}

// Keeps the root from getting a second slash: "/" and "a" give "/a", while "/srv" and "a" give
// "/srv/a".
QString joined(const QString &directory, const QString &name)
{
    return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
}

// A true answer also means that the pointer is not null, so callers go on to raise() or close()
// without another check.
template<typename Dialog> bool isOpen(const QPointer<Dialog> &dialog)
{
    return dialog && dialog->isVisible();
}

// One local file is enough. A mixed drag is taken, and handleDrop leaves out the rest.
bool hasLocalFile(const QList<QUrl> &urls)
{
    return std::any_of(
        urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
}

// Only local files can be uploaded, so a drag of nothing else is refused as it enters.
bool hasLocalFiles(const QMimeData *data)
{
    return data && data->hasUrls() && hasLocalFile(data->urls());
}

// Looks at the kind alone: a symbolic link is treated as whatever kind its entry carries.
bool isDirectory(const RemoteEntry &entry)
{
    return entry.kind == RemoteEntry::Kind::directory;
}

// Returns the alert without buttons and not yet shown; the caller adds Delete and Cancel, connects
// them and calls open(). The plain text format keeps a file name that contains tags from being
// drawn as markup.
QMessageBox *makeDeleteAlert(const QString &title, QWidget *parent)
{
    auto *alert = new QMessageBox(parent);
    alert->setObjectName(QStringLiteral("deleteAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setTextFormat(Qt::PlainText);
    alert->setWindowTitle(title);
    alert->setText(title);
    alert->setInformativeText(FileList::tr("This cannot be undone."));
    return alert;
}

} // namespace

FileList::FileList(const ViewEnvironment &environment, QWidget *parent)
    : QTreeView(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("FileList"));
    setAccessibleName(tr("Files"));
    m_model = new RemoteEntryListModel(&m_environment.session, this);
    // The stored order goes in before setupHeader reads it for the indicator, and before
    // sortOrderChanged is connected below, so that loading it does not write it back to the
    // settings.
    m_model->setSortOrder(BrowserSettings::sortOrder());
    setModel(m_model);
    m_rowDelegate = new FileRow(this);
    setItemDelegate(m_rowDelegate);
    // The accessibility layer reads the model: it gets the texts the rows show.
    m_model->setColumnText([delegate = QPointer<FileRow>(m_rowDelegate)](
                               const RemoteEntry &entry, EntryColumn column) {
        // Model and delegate are both children of the list. Should the delegate go first, the text
        // is empty instead of being read through a dangling pointer.
        return delegate ? delegate->columnText(entry, column) : QString();
    });
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view work out positions from one row's height instead of measuring each row, which
    // counts in long listings. The delegate must then give all rows the same height.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No editor opens inside a row; F2 and the menu rename through a sheet instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // A drop goes into the directory shown, whatever row lies under the pointer, so a mark at a
    // row would mislead.
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setupHeader();

    // A child of the viewport, so it lies over the rows' area and leaves the header free.
    m_emptyState = new EmptyStateView(
        QStringLiteral("folder"), tr("Empty folder"), tr("This folder is empty."), viewport());

    connect(this, &QTreeView::doubleClicked, this, &FileList::openEntry);
    connect(this, &QTreeView::customContextMenuRequested, this, &FileList::showContextMenu);
    connect(
        m_model, &RemoteEntryListModel::listingAboutToChange, this, &FileList::rememberSelection);
    connect(m_model, &RemoteEntryListModel::listingChanged, this, &FileList::restoreSelection);
    connect(
        m_model, &QAbstractItemModel::rowsRemoved, this, &FileList::closeDialogsOfVanishedEntries);
    connect(
        m_model, &QAbstractItemModel::modelReset, this, &FileList::closeDialogsOfVanishedEntries);
    // setModel created this selection model, so the connection has to come after it. Another
    // setModel call would bring a new selection model without this connection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &FileList::selectionSummaryChanged);
    // The selection model drops rows while they are still about to be removed. This second signal
    // lets the summary be read again once the model has its new rows.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &FileList::selectionSummaryChanged);
    connect(m_model, &RemoteEntryListModel::sortOrderChanged, this,
        [this] { BrowserSettings::setSortOrder(m_model->sortOrder()); });
    connect(
        &m_environment.session, &SessionManager::entriesChanged, this, &FileList::updateEmptyState);
    connect(&m_environment.session, &SessionManager::isLoadingChanged, this,
        &FileList::updateEmptyState);
    // Without a starting path, the first reload of the same directory would look like a move to
    // another one and lose the selection.
    m_shownPath = m_environment.session.currentPath();
    updateEmptyState();
}

FileList::~FileList() = default;

void FileList::setupHeader()
{
    QHeaderView *columns = header();
    columns->setObjectName(QStringLiteral("columns"));
    columns->setStretchLastSection(false);
    columns->setSectionsMovable(false);
    // The name column takes the width the others leave, while the user can resize the size and
    // date columns.
    columns->setSectionResizeMode(int(EntryColumn::name), QHeaderView::Stretch);
    columns->setSectionResizeMode(int(EntryColumn::size), QHeaderView::Interactive);
    columns->setSectionResizeMode(int(EntryColumn::modified), QHeaderView::Interactive);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Widths from the font, never from the rows: measuring 100,000 rows would take long.
    const QFontMetrics metrics(font());
    columns->resizeSection(
        int(EntryColumn::size), metrics.horizontalAdvance(QStringLiteral("0000.0 MB")) + 32);
    columns->resizeSection(int(EntryColumn::modified),
        metrics.horizontalAdvance(QStringLiteral("Sep 30, 20000")) + 32);
    // The indicator first: turning sorting on sorts by it, which is then the model's order.
    const EntrySortOrder order = m_model->sortOrder();
    columns->setSortIndicator(int(order.column), order.order);
    setSortingEnabled(true);
}

// Returns a copy that stays usable after the listing changes. An invalid index gives a
// default-constructed entry, so callers for whom that matters test the index first.
RemoteEntry FileList::entryAt(const QModelIndex &index) const
{
    return index.data(RemoteEntryListModel::EntryRole).value<RemoteEntry>();
}

// selectedRows() promises no order, so the rows are sorted to give the entries as they stand on
// screen: picking row 7 and then row 2 gives the entry of row 2 first.
QList<RemoteEntry> FileList::selectedEntries() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<RemoteEntry> entries;
    entries.reserve(rows.size());
    for (const int row : rows)
        entries.append(m_model->entryAt(row));
    return entries;
}

// A name that is not listed leaves the selection as it is. Otherwise the row becomes the only
// selected one and also the current one, so the arrow keys go on from there.
void FileList::selectName(const QString &name)
{
    const int row = m_model->rowOfName(name);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

// Ids are stored and not row numbers, because the next listing may show the same entry at another
// row. This has to run while the model still holds the old rows.
void FileList::rememberSelection()
{
    m_selectedIds.clear();
    for (const QModelIndex &index : selectionModel()->selectedRows())
        m_selectedIds.insert(m_model->entryAt(index.row()).id());
    const QModelIndex current = currentIndex();
    m_currentId = current.isValid() ? m_model->entryAt(current.row()).id() : QString();
}

void FileList::restoreSelection()
{
    // Another directory starts with nothing selected, even where names repeat.
    const QString path = m_environment.session.currentPath();
    // m_shownPath is the directory the previous listing belonged to. It is updated before the
    // early returns, so that the next change is compared with this directory.
    const bool sameDirectory = path == m_shownPath;
    m_shownPath = path;
    if (!sameDirectory) {
        // clear() drops the current index too, which clearSelection() would keep.
        selectionModel()->clear();
        m_selectedIds.clear();
        return;
    }
    if (m_selectedIds.isEmpty() && m_currentId.isEmpty())
        return;
    // Rows the model kept keep their selection; rows it had to insert anew get it back.
    QItemSelection selection;
    int runStart = -1;
    const QList<RemoteEntry> &rows = m_model->entries();
    // Joins neighbouring selected rows into ranges, which keeps the selection small. It runs one
    // step past the last row to close a run that reaches the end: with 8 rows and 2, 3, 4 and 7
    // selected, row 5 closes the range 2 to 4 and step 8 closes the range of row 7 alone.
    for (int row = 0; row <= int(rows.size()); ++row) {
        const bool selected = row < rows.size() && m_selectedIds.contains(rows[row].id());
        if (selected && runStart < 0)
            runStart = row;
        if (!selected && runStart >= 0) {
            selection.select(m_model->index(runStart, 0),
                m_model->index(row - 1, RemoteEntryListModel::columnCountValue - 1));
            runStart = -1;
        }
    }
    // Replaces the whole selection. Ids that are no longer listed added no range, so they simply
    // drop out.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // Needed only where the model lost the current row. NoUpdate moves the keyboard position
    // without touching the selection just restored.
    if (!currentIndex().isValid() && !m_currentId.isEmpty()) {
        for (int row = 0; row < int(rows.size()); ++row) {
            if (rows[row].id() == m_currentId) {
                selectionModel()->setCurrentIndex(
                    m_model->index(row, 0), QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }
    m_selectedIds.clear();
    m_currentId.clear();
}

// While a listing loads, an empty list says nothing about the folder, so the message waits. It is
// connected to both signals because either of the two values can be the last to change.
void FileList::updateEmptyState()
{
    const SessionManager &session = m_environment.session;
    m_emptyState->setVisible(session.entries().isEmpty() && !session.isLoading());
}

// A double click opens directories and does nothing on a file, unlike Return, which goes through
// activate and downloads the file.
void FileList::openEntry(const QModelIndex &index)
{
    const RemoteEntry entry = entryAt(index);
    if (isDirectory(entry))
        m_environment.session.open(entry);
}

void FileList::activate(const RemoteEntry &entry)
{
    if (isDirectory(entry))
        m_environment.session.open(entry);
    else
        download(entry);
}

// Keys handled here return at once; the others, and the same keys with other modifiers, reach
// QTreeView, which moves the current row and searches by typing. Return, Alt+Return and F2 act on
// the current row, while Shift+Return, Delete and Escape act on the selection.
void FileList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // Enter on the number pad carries KeypadModifier and would fail the comparison with NoModifier
    // below, so modifiers that do not change the meaning are masked out.
    const Qt::KeyboardModifiers modifiers
        = event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::AltModifier && current.isValid()) {
            showProperties(entryAt(current));
            return;
        }
        if (modifiers == Qt::NoModifier && current.isValid()) {
            activate(entryAt(current));
            return;
        }
        // Shift+Return downloads the selection, folders with all they hold.
        if (modifiers == Qt::ShiftModifier && !selectedEntries().isEmpty()) {
            downloadIntoFolder(selectedEntries());
            return;
        }
        break;
    case Qt::Key_Delete:
        if (modifiers == Qt::NoModifier) {
            // The current row may be unselected, as after Ctrl+click; it is then not deleted. With
            // nothing selected the key is still consumed.
            const QList<RemoteEntry> entries = selectedEntries();
            if (!entries.isEmpty())
                confirmDelete(entries);
            return;
        }
        break;
    case Qt::Key_F2:
        if (modifiers == Qt::NoModifier && current.isValid()) {
            showRenameSheet(entryAt(current));
            return;
        }
        break;
    case Qt::Key_Escape:
        // Taken only while there is a selection to clear; otherwise the key goes on to the base
        // class.
        if (modifiers == Qt::NoModifier && selectionModel()->hasSelection()) {
            selectionModel()->clearSelection();
            return;
        }
        break;
    case Qt::Key_Menu:
        showMenuAtCurrentRow();
        return;
    case Qt::Key_F10:
        if (modifiers == Qt::ShiftModifier) {
            showMenuAtCurrentRow();
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void FileList::showMenuAtCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        // showContextMenu looks up what lies at this point, so a row found there gets its row menu
        // and an empty area gets the other one.
        showContextMenu(QPoint(viewport()->width() / 2, 0));
        return;
    }
    // The point must lie inside the row, since showContextMenu finds the row again by position. A
    // row at left 0 and top 48 with a height of 24 gives the point (24, 59).
    const QRect row = visualRect(current);
    showContextMenu(QPoint(row.left() + row.height(), row.center().y()));
}

QMenu *FileList::createRowMenu(const QModelIndex &index)
{
    // A row outside the selection becomes the selection, while a row inside it leaves it alone, so
    // the menu acts on what is highlighted.
    if (!selectionModel()->isRowSelected(index.row(), QModelIndex())) {
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The actions capture these copies. An index could name another row if the listing changed
    // while the menu was open.
    const QList<RemoteEntry> entries = selectedEntries();
    auto *menu = new QMenu(this);
    // Several rows get only the actions that take a list; the others need a single entry.
    if (entries.size() > 1) {
        menu->addAction(Icons::symbol(QStringLiteral("arrow.down.circle")),
            tr("Download %1 Items…").arg(entries.size()), this,
            [this, entries] { downloadIntoFolder(entries); });
        menu->addAction(Icons::symbol(QStringLiteral("trash")),
            tr("Delete %1 Items").arg(entries.size()), this,
            [this, entries] { confirmDelete(entries); });
        return menu;
    }
    const RemoteEntry entry = entryAt(index);
    // The editing manager may be null. openForEditing uses it unchecked, so its two actions may be
    // added only under this test.
    if (m_environment.editing && !isDirectory(entry)) {
        QAction *open = menu->addAction(tr("Open"), this,
            [this, entry] { openForEditing(entry, EditingManager::Application::preferred); });
        open->setObjectName(QStringLiteral("open"));
        QAction *openWith = menu->addAction(tr("Open With…"), this,
            [this, entry] { openForEditing(entry, EditingManager::Application::chosen); });
        openWith->setObjectName(QStringLiteral("openWith"));
        menu->addSeparator();
    }
    menu->addAction(Icons::symbol(QStringLiteral("arrow.down.circle")), tr("Download…"), this,
        [this, entry] { isDirectory(entry) ? downloadIntoFolder({entry}) : download(entry); });
    menu->addAction(Icons::symbol(QStringLiteral("trash")), tr("Delete"), this,
        [this, entry] { confirmDelete({entry}); });
    menu->addAction(Icons::symbol(QStringLiteral("pencil")), tr("Rename…"), this,
        [this, entry] { showRenameSheet(entry); });
    // Fixed while the menu is built, so Copy Path, Copy Address and Synchronize keep this
    // directory even if the session moves on. It uses the name on the server, which is what remote
    // operations need, and not the displayed name.
    const QString path = joined(m_environment.session.currentPath(), entry.nameOnServer());
    if (isDirectory(entry)) {
        QAction *synchronize
            = menu->addAction(Icons::symbol(QStringLiteral("arrow.clockwise")), tr("Synchronize…"),
                this, [this, path] { SyncDialog::openFor(m_environment, path, this); });
        synchronize->setObjectName(QStringLiteral("synchronize"));
    }
    QAction *properties
        = menu->addAction(tr("Properties…"), this, [this, entry] { showProperties(entry); });
    properties->setObjectName(QStringLiteral("properties"));
    // Shown beside the item; the list itself handles the key.
    properties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    properties->setShortcutVisibleInContextMenu(true);
    menu->addSeparator();
    menu->addAction(tr("Copy Path"), this, [path] { QGuiApplication::clipboard()->setText(path); });
    // An address needs a site, so the action is left out without one. The text is made now and
    // captured, and a later change of site does not alter what is copied.
    if (const std::optional<Site> &site = m_environment.session.currentSite()) {
        ServerAddress address = ServerAddress::of(*site);
        address.path = path;
        menu->addAction(tr("Copy Address"), this,
            [text = address.toString()] { QGuiApplication::clipboard()->setText(text); });
    }
    return menu;
}

QMenu *FileList::createEmptyAreaMenu()
{
    auto *menu = new QMenu(this);
    menu->addAction(Icons::symbol(QStringLiteral("folder.badge.plus")), tr("New Folder…"), this,
        &FileList::newFolderRequested);
    menu->addSeparator();
    menu->addAction(Icons::symbol(QStringLiteral("square.and.arrow.up")), tr("Upload Files…"), this,
        &FileList::chooseFilesToUpload);
    menu->addAction(tr("Upload Folder…"), this, &FileList::chooseFolderToUpload);
    return menu;
}

// The directory and the site name are read when the action is chosen and go along with the entry.
void FileList::openForEditing(const RemoteEntry &entry, EditingManager::Application application)
{
    const SessionManager &session = m_environment.session;
    m_environment.editing->open(entry, session.currentPath(), siteName(session), application);
}

void FileList::showContextMenu(const QPoint &position)
{
    // The position is in viewport coordinates, as indexAt expects and as the signal of a scroll
    // area delivers it; mapToGlobal below therefore starts from the viewport too.
    const QModelIndex index = indexAt(position);
    QMenu *menu = index.isValid() ? createRowMenu(index) : createEmptyAreaMenu();
    // popup() returns at once, so nothing here could delete the menu afterwards. It deletes itself
    // when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(viewport()->mapToGlobal(position));
}

// The reference points into m_rowDialogs and holds only until the list changes, so callers must
// store their new dialog before anything calls this again. A new record starts with null pointers,
// and the next cleanup drops it if no dialog was put in.
FileList::RowDialogs &FileList::dialogsFor(const RemoteEntry &entry)
{
    forgetClosedDialogs();
    for (RowDialogs &dialogs : m_rowDialogs) {
        if (dialogs.entry.id() == entry.id())
            return dialogs;
    }
    m_rowDialogs.append(RowDialogs {entry, {}, {}, {}});
    return m_rowDialogs.last();
}

// A record stays as long as at least one of its dialogs is visible.
void FileList::forgetClosedDialogs()
{
    // A dialog closes before it is deleted, so a hidden one counts as gone.
    m_rowDialogs.removeIf([](const RowDialogs &dialogs) {
        return !isOpen(dialogs.deleteAlert) && !isOpen(dialogs.renameSheet)
            && !isOpen(dialogs.properties);
    });
}

// Takes one of three ways. A directory among the entries sends them all to the folder transfers,
// so three files and one folder go there together. Several files share one alert, and a single
// file gets an alert tied to its row.
void FileList::confirmDelete(const QList<RemoteEntry> &entries)
{
    if (entries.isEmpty())
        return;
    if (std::any_of(entries.cbegin(), entries.cend(), isDirectory)) {
        // Counted first, so that the question can say what the folders hold.
        m_environment.folderTransfers.prepareRemoval(m_environment.session.currentPath(), entries);
        return;
    }
    if (entries.size() > 1) {
        showMultipleDeleteAlert(entries);
        return;
    }
    const RemoteEntry &entry = entries.constFirst();
    RowDialogs &dialogs = dialogsFor(entry);
    if (isOpen(dialogs.deleteAlert)) {
        dialogs.deleteAlert->raise();
        return;
    }
    QMessageBox *alert = makeDeleteAlert(tr("Delete \"%1\"?").arg(entry.name), window());
    QPushButton *remove = alert->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    QPushButton *cancel = alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel answers both Return and Escape, so a stray key does not delete.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    SessionManager &session = m_environment.session;
    // The session is the context object, so the removal does not depend on this list. The captured
    // copy makes Delete remove the entry that was asked about, even if its row has moved since.
    connect(remove, &QPushButton::clicked, &session, [&session, entry] { session.remove(entry); });
    dialogs.deleteAlert = alert;
    alert->open();
}

// Only one such alert is kept: an open one is closed and replaced, because the new request may
// concern other entries. It belongs to no single row and is not in m_rowDialogs, so
// closeDialogsOfVanishedEntries leaves it alone.
void FileList::showMultipleDeleteAlert(const QList<RemoteEntry> &entries)
{
    if (isOpen(m_multipleDeleteAlert))
        m_multipleDeleteAlert->close();
    QMessageBox *alert = makeDeleteAlert(tr("Delete %1 items?").arg(entries.size()), window());
    QPushButton *remove = alert->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    QPushButton *cancel = alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    SessionManager &session = m_environment.session;
    connect(remove, &QPushButton::clicked, &session,
        [&session, entries] { session.removeAll(entries); });
    m_multipleDeleteAlert = alert;
    alert->open();
}

void FileList::showRenameSheet(const RemoteEntry &entry)
{
    RowDialogs &dialogs = dialogsFor(entry);
    if (isOpen(dialogs.renameSheet)) {
        dialogs.renameSheet->raise();
        return;
    }
    auto *sheet = new RenameSheet(entry.nameOnServer(), entry.kind, window());
    SessionManager &session = m_environment.session;
    QPointer<FileList> self(this);
    const QString directory = session.currentPath();
    const auto rename = [&session, self, directory, entry](const QString &newName, bool replacing) {
        // The rename finishes later. By then the list may be gone, which self tells, the rename
        // may have failed, or another directory may be shown, where an entry of the same name must
        // not be selected.
        session.rename(entry, newName, replacing).then([&session, self, directory, newName] {
            // The entry keeps its place in the selection under its new name.
            if (self && !session.hasError() && session.currentPath() == directory)
                self->selectName(newName);
        });
    };
    connect(sheet, &RenameSheet::renameRequested, this,
        [this, &session, entry, rename](const QString &newName) {
            // A new name that replaces nothing goes ahead without a question and with replacing
            // false. The flag becomes true only after the user has agreed; a refusal sends
            // nothing.
            if (!session.entryRenamingWouldReplace(entry, newName)) {
                rename(newName, false);
                return;
            }
            // A listed name is never renamed over unasked; Cancel is the default.
            m_environment.dialogs.confirm(window(),
                {tr("Rename"), tr("Replace \"%1\"?").arg(newName), tr("Replace")},
                [rename, newName](bool confirmed) {
                    if (confirmed)
                        rename(newName, true);
                });
        });
    // Stored before the sheet opens, so that another request for the same entry finds it and
    // raises it.
    dialogs.renameSheet = sheet;
    sheet->open();
}

void FileList::showProperties(const RemoteEntry &entry)
{
    RowDialogs &dialogs = dialogsFor(entry);
    if (isOpen(dialogs.properties)) {
        dialogs.properties->raise();
        return;
    }
    // The model receives the directory on display now, next to the entry, as the entry alone is
    // not asked for its path here.
    auto *model = new PropertiesModel(m_environment.session, m_environment.transferManager, entry,
        m_environment.session.currentPath());
    auto *dialog = new PropertiesDialog(model, window());
    dialogs.properties = dialog;
    dialog->open();
}

void FileList::download(const RemoteEntry &entry)
{
    // The directory is the one shown now, not the one shown when the dialog closes.
    const QString remotePath = joined(m_environment.session.currentPath(), entry.nameOnServer());
    TransferManager &transfers = m_environment.transferManager;
    const SessionManager &session = m_environment.session;
    // The callback holds references to the transfers and the session but not to the list, so the
    // download is queued even if the list is gone when the user answers. Both objects must outlive
    // the dialog.
    m_environment.dialogs.chooseSaveLocation(window(), proposedSaveName(entry.nameOnServer()),
        [&transfers, &session, remotePath, entry](std::optional<QString> localPath) {
            // No value and an empty path are treated alike: nothing is queued.
            if (!localPath || localPath->isEmpty())
                return;
            transfers.enqueue(downloadOf(session, *localPath, remotePath, entry));
        });
}

void FileList::downloadIntoFolder(const QList<RemoteEntry> &entries)
{
    if (entries.isEmpty())
        return;
    const QString directory = m_environment.session.currentPath();
    // One directory is enough to hand the whole selection to the folder transfers, plain files
    // included. A selection of files alone is queued file by file.
    const bool hasFolders = std::any_of(entries.begin(), entries.end(), isDirectory);
    TransferManager &transfers = m_environment.transferManager;
    FolderTransfers &folders = m_environment.folderTransfers;
    const SessionManager &session = m_environment.session;
    m_environment.dialogs.chooseFolder(window(), tr("Download to Folder"),
        [&transfers, &folders, &session, directory, entries, hasFolders](
            std::optional<QString> folder) {
            if (!folder || folder->isEmpty())
                return;
            if (hasFolders) {
                folders.download(directory, entries, *folder, siteName(session));
                return;
            }
            for (const RemoteEntry &file : entries) {
                // The local name goes through proposedSaveName while the remote path keeps the
                // name on the server, so the two may differ.
                const QString local = joined(*folder, proposedSaveName(file.nameOnServer()));
                transfers.enqueue(
                    downloadOf(session, local, joined(directory, file.nameOnServer()), file));
            }
        });
}

// Runs after rows are removed and after a reset, the two ways in which an entry can leave the
// model here. An entry that only moved keeps its dialogs, since ids are compared and not rows.
void FileList::closeDialogsOfVanishedEntries()
{
    forgetClosedDialogs();
    if (m_rowDialogs.isEmpty())
        return;
    // Collected once, so that each record needs a lookup instead of a search through the listing.
    // The return above spares this work when no dialog is open.
    QSet<QString> present;
    for (const RemoteEntry &entry : m_model->entries())
        present.insert(entry.id());
    for (RowDialogs &dialogs : m_rowDialogs) {
        if (present.contains(dialogs.entry.id()))
            continue;
        if (dialogs.deleteAlert)
            dialogs.deleteAlert->close();
        if (dialogs.renameSheet)
            dialogs.renameSheet->close();
        if (dialogs.properties)
            dialogs.properties->close();
    }
    // Records are dropped after the loop, because removing them from m_rowDialogs inside it would
    // invalidate the iteration.
    forgetClosedDialogs();
}

void FileList::upload(const QStringList &localPaths)
{
    uploadInto(localPaths, m_environment.session.currentPath());
}

// The directory is a parameter because the choosers fix it before their dialog opens, while
// upload() passes the one on display at the time of the call. An empty list starts no batch.
void FileList::uploadInto(const QStringList &localPaths, const QString &directory)
{
    if (localPaths.isEmpty())
        return;
    // Files, several files and folders all go as one batch, so that a file that exists on
    // the server is asked about the same way in every case.
    m_environment.folderTransfers.upload(localPaths, directory, siteName(m_environment.session));
}

void FileList::chooseFilesToUpload()
{
    // The directory is the one shown now, not the one shown when the dialog closes.
    QPointer<FileList> self(this);
    m_environment.dialogs.chooseFiles(window(), tr("Upload Files"),
        [self, directory = m_environment.session.currentPath()](const QStringList &files) {
            if (self)
                self->uploadInto(files, directory);
        });
}

void FileList::chooseFolderToUpload()
{
    // Unlike the download callbacks, this one calls a method of the list, so it holds a guarded
    // pointer and does nothing once the list is gone.
    QPointer<FileList> self(this);
    m_environment.dialogs.chooseFolder(window(), tr("Upload Folder"),
        [self, directory = m_environment.session.currentPath()](std::optional<QString> folder) {
            if (self && folder && !folder->isEmpty())
                self->uploadInto({*folder}, directory);
        });
}

// Returns whether the drop was taken. Two local files dropped together with a web link upload the
// two files as one batch, and the link is left out.
bool FileList::handleDrop(const QList<QUrl> &urls)
{
    if (!hasLocalFile(urls))
        return false;
    QStringList localPaths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            localPaths.append(url.toLocalFile());
    upload(localPaths);
    return true;
}

void FileList::dragEnterEvent(QDragEnterEvent *event)
{
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Uses the same test as dragEnterEvent and does not call the base class, which would ask the model
// whether the row under the pointer accepts the drop.
void FileList::dragMoveEvent(QDragMoveEvent *event)
{
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The drop is accepted only after handleDrop has taken the files; otherwise the source is told
// that nothing happened. The base class is not called, so the model does not see the drop.
void FileList::dropEvent(QDropEvent *event)
{
    if (hasLocalFiles(event->mimeData()) && handleDrop(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace Orvanta
