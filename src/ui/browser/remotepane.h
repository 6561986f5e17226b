#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/shell/viewenvironment.h"

class QAction;
class QLabel;
class QSplitter;
class QStackedWidget;

namespace Orvanta {

class ConnectingView;
class ConnectionBar;
class FileList;
class FilterField;
class FolderBatchesView;
class NewFolderSheet;
class PathBar;
class TransferQueueView;

/// @brief The right side of the main window. Disconnected, a message that points to the
/// sidebar; connected, the connection bar, the path bar and the listing with its status
/// line. Below every page, connected or not, the folder batches and, while the queue holds
/// anything, the transfer panel: transfers outlive the session that queued them. The borders
/// between the page, Folders and the transfer panel can be dragged, and the panels keep the
/// heights they were given, also in later runs. Its keys:
/// Backspace and Alt+Up to the parent, F5 and Ctrl+R refresh, Ctrl+L types a path, F10 makes a new
/// folder, Ctrl+F types a filter.
class RemotePane final : public QWidget
{
    Q_OBJECT

public:
    RemotePane(const ViewEnvironment &environment, QWidget *parent = nullptr);

    ConnectionBar *connectionBar() const { return m_connectionBar; }
    PathBar *pathBar() const { return m_pathBar; }
    FileList *fileList() const { return m_fileList; }
    FilterField *filterField() const { return m_filterField; }
    QLabel *statusLine() const { return m_statusLine; }
    TransferQueueView *transferQueue() const { return m_transferQueue; }
    ConnectingView *connectingView() const { return m_connectingPage; }
    FolderBatchesView *folderBatches() const { return m_folderBatches; }
    /// True while the connected layout is the one on screen.
    bool showsConnectedLayout() const;

    /// Opens the sheet that asks for a new folder's name, or raises it.
    void showNewFolderSheet();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *setupNotConnectedPage();
    QWidget *setupConnectedPage();
    void setupActions();
    QAction *addPaneAction(
        const QString &name, const QList<QKeySequence> &keys, Qt::ShortcutContext context);
    void updateLayout();
    void updateQueueVisibility();
    void applyPanelHeights();
    void rememberPanelHeights();
    void updateStatusLine();

    ViewEnvironment m_environment;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_notConnectedPage = nullptr;
    QWidget *m_connectedPage = nullptr;
    /// Shown from a connect until the new site's listing arrives, or the attempt ends.
    ConnectingView *m_connectingPage = nullptr;
    ConnectionBar *m_connectionBar = nullptr;
    PathBar *m_pathBar = nullptr;
    FileList *m_fileList = nullptr;
    FilterField *m_filterField = nullptr;
    QLabel *m_statusLine = nullptr;
    QSplitter *m_splitter = nullptr;
    TransferQueueView *m_transferQueue = nullptr;
    FolderBatchesView *m_folderBatches = nullptr;
    QList<QAction *> m_connectedActions;
    QPointer<NewFolderSheet> m_newFolderSheet;
};

} // namespace Orvanta
