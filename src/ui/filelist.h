#pragma once

#include <QList>
#include <QListView>
#include <QPointer>

#include "ftp/remoteentry.h"
#include "ui/viewenvironment.h"

class QMenu;
class QMessageBox;

namespace Orvanta {

class EmptyStateView;
class FileRow;
class RemoteEntryListModel;
class RenameSheet;

/// @brief The listing of the current remote directory, one FileRow per entry in server
/// order, without selection. A double-click opens a directory; the row menu downloads,
/// deletes after a confirmation or renames; local files dropped on it are queued for
/// upload into the directory shown when they were dropped. A row's open alert and sheet
/// stay while a reload keeps its entry and close when a reload drops it.
class FileList final : public QListView
{
    Q_OBJECT

public:
    FileList(const ViewEnvironment &environment, QWidget *parent = nullptr);
    ~FileList() override;

    FileRow *rowDelegate() const { return m_rowDelegate; }

    /// The menu a row offers, for the entry at @p index; the caller owns it.
    QMenu *createRowMenu(const QModelIndex &index);
    /// The remote file name a dropped local file is sent under: its last path component,
    /// trailing slashes ignored.
    static QString droppedFileName(const QUrl &url);

    /// Asks for confirmation, then deletes the entry.
    void confirmDelete(const RemoteEntry &entry);
    /// Opens the rename sheet for the entry.
    void showRenameSheet(const RemoteEntry &entry);
    /// Asks where to save the file, then queues its download.
    void download(const RemoteEntry &entry);
    /// Queues an upload of every local file among @p urls into the current directory;
    /// false when there is nothing to take.
    bool handleDrop(const QList<QUrl> &urls);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    /// The open alert and sheet of one row, kept while its entry stays in the listing.
    struct RowDialogs
    {
        RemoteEntry entry;
        QPointer<QMessageBox> deleteAlert;
        QPointer<RenameSheet> renameSheet;
    };

    void showContextMenu(const QPoint &position);
    void openEntry(const QModelIndex &index);
    void updateEmptyState();
    void closeDialogsOfVanishedEntries();
    RowDialogs &dialogsFor(const RemoteEntry &entry);
    void forgetClosedDialogs();

    ViewEnvironment m_environment;
    RemoteEntryListModel *m_model = nullptr;
    FileRow *m_rowDelegate = nullptr;
    EmptyStateView *m_emptyState = nullptr;
    QList<RowDialogs> m_rowDialogs;
};

} // namespace Orvanta
