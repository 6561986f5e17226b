#pragma once

#include <QWidget>

#include "ui/viewenvironment.h"

class QFrame;
class QStackedWidget;

namespace Orvanta {

class ConnectionBar;
class FileList;
class PathBar;
class TransferQueueView;

/// @brief The right side of the main window. Disconnected, a message that points to the
/// sidebar; connected, the connection bar, the path bar, the listing and, while the queue
/// holds anything, the transfer panel.
class RemotePane final : public QWidget
{
    Q_OBJECT

public:
    RemotePane(const ViewEnvironment &environment, QWidget *parent = nullptr);

    ConnectionBar *connectionBar() const { return m_connectionBar; }
    PathBar *pathBar() const { return m_pathBar; }
    FileList *fileList() const { return m_fileList; }
    TransferQueueView *transferQueue() const { return m_transferQueue; }
    /// True while the connected layout is the one on screen.
    bool showsConnectedLayout() const;

private:
    QWidget *setupNotConnectedPage();
    QWidget *setupConnectedPage();
    void updateLayout();

    ViewEnvironment m_environment;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_notConnectedPage = nullptr;
    QWidget *m_connectedPage = nullptr;
    ConnectionBar *m_connectionBar = nullptr;
    PathBar *m_pathBar = nullptr;
    FileList *m_fileList = nullptr;
    QFrame *m_queueDivider = nullptr;
    TransferQueueView *m_transferQueue = nullptr;
};

} // namespace Orvanta
