#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QTreeView>

#include "editing/editingmanager.h"
#include "remote/remoteentry.h"
#include "ui/shell/viewenvironment.h"

class QMenu;
class QMessageBox;

namespace Orvanta {

class EmptyStateView;
class FileRow;
class PropertiesDialog;
class RemoteEntryListModel;
class RenameSheet;

/// @brief The listing of the current remote directory in three columns (Name, Size,
/// Modified), folders first, sorted by the header's column (remembered between runs).
/// Click, Ctrl+click, Shift+click and Ctrl+A select, Escape clears; the selection follows
/// the names across a refresh. A double-click or Return opens a folder or downloads a
/// file; "Open" and "Open With…" edit a file in a local application; Delete deletes the selection
/// after one confirmation, F2 renames, Alt+Return shows the properties, the Menu key and
/// Shift+F10 open the row menu, typing jumps to a name. The row menu acts on the selection, and for
/// one entry also copies its path or its address (never a password); the menu of the empty area
/// offers a new folder. Local files and folders dropped on it are uploaded, as one batch, into the
/// directory shown when they were dropped. A row's open alert and sheet stay while a reload keeps
/// its entry and close when a reload drops it.
class FileList final : public QTreeView
{
    Q_OBJECT

public:
    FileList(const ViewEnvironment &environment, QWidget *parent = nullptr);
    ~FileList() override;

    FileRow *rowDelegate() const { return m_rowDelegate; }
    RemoteEntryListModel *entryModel() const { return m_model; }

    /// The menu for the entry at @p index: for the selection when the entry is part of it,
    /// otherwise for that entry alone (which becomes the selection). The caller owns it.
    QMenu *createRowMenu(const QModelIndex &index);
    /// The menu of the list's empty area; the caller owns it.
    QMenu *createEmptyAreaMenu();

    /// The selected entries, in the order shown.
    QList<RemoteEntry> selectedEntries() const;
    /// Makes the first entry with this name the only selected and the current one.
    void selectName(const QString &name);

    /// Asks for confirmation, then deletes the entries: one alert for all of them.
    void confirmDelete(const QList<RemoteEntry> &entries);
    /// Opens the rename sheet for the entry.
    void showRenameSheet(const RemoteEntry &entry);
    /// Opens the properties of the entry, where its permissions can be changed.
    void showProperties(const RemoteEntry &entry);
    /// Asks where to save the file, then queues its download.
    void download(const RemoteEntry &entry);
    /// Asks for one folder, then queues a download of every file among @p entries into it;
    /// folders are left out with a note.
    void downloadIntoFolder(const QList<RemoteEntry> &entries);
    /// Opens a file's private copy in a local application; its saves go back to the server.
    void openForEditing(const RemoteEntry &entry, EditingManager::Application application);
    /// Opens a folder or downloads a file.
    void activate(const RemoteEntry &entry);
    /// Uploads local files and folders into the folder shown now, as one batch: a file
    /// that exists on the server is replaced, skipped or resumed only as the user answers
    /// the batch's question. Every way of uploading comes through here.
    void upload(const QStringList &localPaths);
    /// Asks for local files, then uploads them (see upload()) into the folder shown when
    /// asked.
    void chooseFilesToUpload();
    /// Asks for a local folder, then uploads it whole (see upload()) into the folder shown
    /// when asked.
    void chooseFolderToUpload();
    /// Uploads every local file and folder among @p urls (see upload()); false when there
    /// is nothing to take.
    bool handleDrop(const QList<QUrl> &urls);

Q_SIGNALS:
    void selectionSummaryChanged();
    void newFolderRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void uploadInto(const QStringList &localPaths, const QString &directory);
    /// The open alert and sheet of one row, kept while its entry stays in the listing.
    struct RowDialogs
    {
        RemoteEntry entry;
        QPointer<QMessageBox> deleteAlert;
        QPointer<RenameSheet> renameSheet;
        QPointer<PropertiesDialog> properties;
    };

    void setupHeader();
    void showContextMenu(const QPoint &position);
    void showMenuAtCurrentRow();
    void openEntry(const QModelIndex &index);
    RemoteEntry entryAt(const QModelIndex &index) const;
    void updateEmptyState();
    void rememberSelection();
    void restoreSelection();
    void closeDialogsOfVanishedEntries();
    RowDialogs &dialogsFor(const RemoteEntry &entry);
    void forgetClosedDialogs();
    void showMultipleDeleteAlert(const QList<RemoteEntry> &entries);

    ViewEnvironment m_environment;
    RemoteEntryListModel *m_model = nullptr;
    FileRow *m_rowDelegate = nullptr;
    EmptyStateView *m_emptyState = nullptr;
    QList<RowDialogs> m_rowDialogs;
    QPointer<QMessageBox> m_multipleDeleteAlert;
    QSet<QString> m_selectedIds;
    QString m_currentId;
    QString m_shownPath;
};

} // namespace Orvanta
