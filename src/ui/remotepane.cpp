/*
 * Switches the remote side of the window between a "not connected" page and the working page with
 * connection bar, path bar, file list and transfer queue. Both pages are built once and kept, so a
 * change of connection only changes which one is on top. updateLayout() makes that choice from the
 * session and also shows or hides the queue from the transfer count; it runs at the end of
 * construction and whenever either source signals a change.
 */
#include "ui/remotepane.h"

#include <QFrame>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "session/sessionmanager.h"
#include "transfers/transfermanager.h"
#include "ui/connectionbar.h"
#include "ui/divider.h"
#include "ui/emptystateview.h"
#include "ui/filelist.h"
#include "ui/pathbar.h"
#include "ui/transferqueueview.h"

namespace Orvanta {

RemotePane::RemotePane(const ViewEnvironment &environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("RemotePane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    // Both pages must exist before updateLayout() runs, as it picks one of them and reaches into
    // the connected page for the queue.
    m_notConnectedPage = setupNotConnectedPage();
    m_connectedPage = setupConnectedPage();
    m_pages->addWidget(m_notConnectedPage);
    m_pages->addWidget(m_connectedPage);
    layout->addWidget(m_pages);

    connect(&m_environment.session, &SessionManager::isConnectedChanged, this,
        &RemotePane::updateLayout);
    connect(&m_environment.transferManager, &TransferManager::transfersChanged, this,
        &RemotePane::updateLayout);
    updateLayout();
}

// Answers from the page on show, not from the session, so it tells what the user sees.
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
    m_fileList = new FileList(m_environment, page);
    // Only the list has a stretch factor, so it takes the spare height and gives it up when the
    // queue appears.
    layout->addWidget(m_fileList, 1);
    m_queueDivider = makeDivider(page);
    layout->addWidget(m_queueDivider);
    m_transferQueue = new TransferQueueView(m_environment.transferManager, page);
    layout->addWidget(m_transferQueue);
    return page;
}

void RemotePane::updateLayout()
{
    m_pages->setCurrentWidget(
        m_environment.session.isConnected() ? m_connectedPage : m_notConnectedPage);
    const bool hasTransfers = m_environment.transferManager.count() > 0;
    // The divider goes with the queue; left visible alone, it would draw a line under the list
    // with nothing below it.
    m_queueDivider->setVisible(hasTransfers);
    m_transferQueue->setVisible(hasTransfers);
}

} // namespace Orvanta
