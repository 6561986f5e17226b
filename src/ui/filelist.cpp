/*
 * Shows the session's current directory and turns clicks, menu choices and drops into session
 * calls or transfers. RemoteEntryListModel supplies the rows, and each action copies the
 * RemoteEntry out of its row, so it keeps working when rows move. Delete and rename go through
 * window-modal dialogs tracked per entry in m_rowDialogs, which stops duplicates and lets dialogs
 * close when their entry vanishes. Downloads ask for a local path first, while drops queue uploads
 * at once into the directory shown.
 */
#include "ui/filelist.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSet>

#include "session/remoteentrylistmodel.h"
#include "session/sessionmanager.h"
#include "transfers/transfer.h"
#include "transfers/transfermanager.h"
#include "ui/dialogprovider.h"
#include "ui/emptystateview.h"
#include "ui/filerow.h"
#include "ui/icons.h"
#include "ui/renamesheet.h"
#include "ui/savename.h"

namespace Orvanta {

namespace {

// Avoids a double slash at the root: "/" and "a" give "/a", while "/srv" and "a" give "/srv/a".
QString joined(const QString &directory, const QString &name)
{
    return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
}

// Covers both stages of a dialog's end: closed but not yet deleted, when it is hidden, and
// deleted, when the QPointer is null.
template<typename Dialog> bool isOpen(const QPointer<Dialog> &dialog)
{
    return dialog && dialog->isVisible();
}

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

} // namespace

FileList::FileList(const ViewEnvironment &environment, QWidget *parent)
    : QListView(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("FileList"));
    m_model = new RemoteEntryListModel(&m_environment.session, this);
    setModel(m_model);
    m_rowDelegate = new FileRow(this);
    setItemDelegate(m_rowDelegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and reuse the size for all, so every row the delegate draws
    // must have the same height.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);

    // A child of the viewport, so it lies over the area where the rows would be.
    m_emptyState = new EmptyStateView(
        QStringLiteral("folder"), tr("Empty folder"), tr("This folder is empty."), viewport());

    connect(this, &QListView::doubleClicked, this, &FileList::openEntry);
    connect(this, &QListView::customContextMenuRequested, this, &FileList::showContextMenu);
    // Rows can vanish one by one or through a whole reset, for instance when the model reloads, so
    // both signals trigger the check.
    connect(
        m_model, &QAbstractItemModel::rowsRemoved, this, &FileList::closeDialogsOfVanishedEntries);
    connect(
        m_model, &QAbstractItemModel::modelReset, this, &FileList::closeDialogsOfVanishedEntries);
    connect(
        &m_environment.session, &SessionManager::entriesChanged, this, &FileList::updateEmptyState);
    connect(&m_environment.session, &SessionManager::isLoadingChanged, this,
        &FileList::updateEmptyState);
    updateEmptyState();
}

FileList::~FileList() = default;

// The last path component of a dropped item. A folder may arrive as "/home/a/photos/", which is
// cut to "/home/a/photos" and gives "photos". The root "/" keeps its slash and gives an empty
// name, which handleDrop skips.
QString FileList::droppedFileName(const QUrl &url)
{
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

void FileList::updateEmptyState()
{
    const SessionManager &session = m_environment.session;
    // An empty list during loading says nothing about the folder yet, so the message waits until
    // loading ends.
    m_emptyState->setVisible(session.entries().isEmpty() && !session.isLoading());
}

void FileList::openEntry(const QModelIndex &index)
{
    const auto entry = index.data(RemoteEntryListModel::EntryRole).value<RemoteEntry>();
    if (entry.kind == RemoteEntry::Kind::directory)
        m_environment.session.open(entry);
}

// The actions hold the entry by value, not the index, because the list may change while the menu
// is open. Download is offered for files only. The caller must arrange the menu's deletion, or it
// lives as long as the list.
QMenu *FileList::createRowMenu(const QModelIndex &index)
{
    const auto entry = index.data(RemoteEntryListModel::EntryRole).value<RemoteEntry>();
    auto *menu = new QMenu(this);
    if (entry.kind == RemoteEntry::Kind::file) {
        menu->addAction(Icons::symbol(QStringLiteral("arrow.down.circle")), tr("Download"), this,
            [this, entry] { download(entry); });
    }
    menu->addAction(Icons::symbol(QStringLiteral("trash")), tr("Delete"), this,
        [this, entry] { confirmDelete(entry); });
    menu->addAction(Icons::symbol(QStringLiteral("pencil")), tr("Rename…"), this,
        [this, entry] { showRenameSheet(entry); });
    return menu;
}

void FileList::showContextMenu(const QPoint &position)
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return;
    QMenu *menu = createRowMenu(index);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The position is relative to the viewport, not to the list widget, so the viewport has to map
    // it.
    menu->popup(viewport()->mapToGlobal(position));
}

// Finds or creates the record of an entry's dialogs, after dropping records with nothing open. The
// reference points into m_rowDialogs, so use it before anything adds or removes a record,
// including another call of this method.
FileList::RowDialogs &FileList::dialogsFor(const RemoteEntry &entry)
{
    forgetClosedDialogs();
    for (RowDialogs &dialogs : m_rowDialogs) {
        if (dialogs.entry.id() == entry.id())
            return dialogs;
    }
    m_rowDialogs.append(RowDialogs {entry, {}, {}});
    return m_rowDialogs.last();
}

void FileList::forgetClosedDialogs()
{
    // A dialog closes before it is deleted, so a hidden one counts as gone.
    m_rowDialogs.removeIf([](const RowDialogs &dialogs) {
        // A record stays while either dialog is open, as one entry may have both.
        return !isOpen(dialogs.deleteAlert) && !isOpen(dialogs.renameSheet);
    });
}

void FileList::confirmDelete(const RemoteEntry &entry)
{
    RowDialogs &dialogs = dialogsFor(entry);
    // A second request brings the open alert forward instead of stacking another one.
    if (isOpen(dialogs.deleteAlert)) {
        dialogs.deleteAlert->raise();
        return;
    }
    auto *alert = new QMessageBox(window());
    alert->setObjectName(QStringLiteral("deleteAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setTextFormat(Qt::PlainText);
    const QString title = tr("Delete %1?").arg(entry.name);
    alert->setWindowTitle(title);
    alert->setText(title);
    alert->setInformativeText(tr("This cannot be undone."));
    QPushButton *remove = alert->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    QPushButton *cancel = alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Return and Escape both land on Cancel, so deleting takes a deliberate choice of the other
    // button.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    SessionManager &session = m_environment.session;
    // Only a click on Delete removes the entry; closing the alert any other way, also from
    // closeDialogsOfVanishedEntries, does not. The session is the connection's context, so the
    // slot cannot run after the session is destroyed.
    connect(remove, &QPushButton::clicked, &session, [&session, entry] { session.remove(entry); });
    dialogs.deleteAlert = alert;
    alert->open();
}

void FileList::showRenameSheet(const RemoteEntry &entry)
{
    RowDialogs &dialogs = dialogsFor(entry);
    if (isOpen(dialogs.renameSheet)) {
        dialogs.renameSheet->raise();
        return;
    }
    auto *sheet = new RenameSheet(entry.name, entry.kind, window());
    SessionManager &session = m_environment.session;
    // The sheet only reports the new name; the session does the renaming. The entry is copied, so
    // the request still names the entry the sheet was opened for.
    connect(sheet, &RenameSheet::renameRequested, &session,
        [&session, entry](const QString &newName) { session.rename(entry, newName); });
    dialogs.renameSheet = sheet;
    sheet->open();
}

void FileList::download(const RemoteEntry &entry)
{
    // The directory is the one shown now, not the one shown when the dialog closes.
    const QString remotePath = joined(m_environment.session.currentPath(), entry.name);
    TransferManager &transfers = m_environment.transferManager;
    // The handler captures no pointer to this list, so the answer can be handled even if the list
    // is gone. The transfer manager is held by reference and must outlive the dialog.
    m_environment.dialogs.chooseSaveLocation(window(), proposedSaveName(entry.name),
        [&transfers, remotePath](std::optional<QString> localPath) {
            // No value means the user cancelled; an empty path is treated the same way.
            if (!localPath || localPath->isEmpty())
                return;
            transfers.enqueue(Transfer(
                QUrl::fromLocalFile(*localPath), remotePath, Transfer::Direction::download));
        });
}

// Closes the dialogs of entries no longer in the model, so that nobody confirms an action on
// something that is gone. Dialogs whose entry is still listed, matched by id, stay open across a
// reload.
void FileList::closeDialogsOfVanishedEntries()
{
    forgetClosedDialogs();
    // With no dialog open, the ids of a possibly long list need not be collected.
    if (m_rowDialogs.isEmpty())
        return;
    QSet<QString> present;
    for (int row = 0; row < m_model->rowCount(); ++row)
        present.insert(m_model->index(row).data(RemoteEntryListModel::IdRole).toString());
    for (RowDialogs &dialogs : m_rowDialogs) {
        if (present.contains(dialogs.entry.id()))
            continue;
        // Closing hides the dialog now and deletes it later from the event loop, so the records
        // being looped over stay in place. The final cleanup then drops the hidden ones.
        if (dialogs.deleteAlert)
            dialogs.deleteAlert->close();
        if (dialogs.renameSheet)
            dialogs.renameSheet->close();
    }
    forgetClosedDialogs();
}

// Queues one upload per local file and returns whether the drop held a local URL. In a mixed drop
// of a web link and "/tmp/a.txt", the link is skipped and "a.txt" is uploaded.
bool FileList::handleDrop(const QList<QUrl> &urls)
{
    if (!hasLocalFile(urls))
        return false;
    // Read once, so all files of one drop go to the same directory.
    const QString directory = m_environment.session.currentPath();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString name = droppedFileName(url);
        if (name.isEmpty())
            continue;
        m_environment.transferManager.enqueue(
            Transfer(url, joined(directory, name), Transfer::Direction::upload));
    }
    return true;
}

void FileList::dragEnterEvent(QDragEnterEvent *event)
{
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt asks again on each move, so the same test is repeated here; leaving it to QListView would let
// the view decide by its model's rules.
void FileList::dragMoveEvent(QDragMoveEvent *event)
{
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileList::dropEvent(QDropEvent *event)
{
    // The drop is accepted only when handleDrop took it; otherwise the event is ignored and the
    // drag's source sees no accepted drop.
    if (hasLocalFiles(event->mimeData()) && handleDrop(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace Orvanta
