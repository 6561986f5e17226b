/*
 * Turns clicks, keys and menu choices on a list row into calls on the TransferManager. The
 * delegate's button signals, the keyboard and the context menu share cancelRow, retryRow and
 * startRow, which read the transfer's id from the row and pass it on. What the menu offers is read
 * from the model's roles at the moment it is opened.
 */
#include "ui/transfers/transferlist.h"

#include <QKeyEvent>
#include <QMenu>

#include "transfers/transferlistmodel.h"
#include "transfers/transfermanager.h"
#include "ui/transfers/localfileactions.h"
#include "ui/transfers/transferrow.h"

namespace Orvanta {

TransferList::TransferList(
    TransferManager &transferManager, QAbstractItemModel *model, QWidget *parent)
    : QListView(parent)
    , m_transferManager(transferManager)
{
    setModel(model);
    // setItemDelegate does not take ownership, so the list is made the parent that deletes it.
    auto *row = new TransferRow(this);
    setItemDelegate(row);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One row is measured for all of them, which holds because TransferRow::sizeHint ignores the
    // index.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &TransferRow::cancelRequested, this, &TransferList::cancelRow);
    connect(row, &TransferRow::retryRequested, this, &TransferList::retryRow);
    connect(row, &TransferRow::startRequested, this, &TransferList::startRow);
    // The point is in viewport coordinates, as indexAt expects. Below the last row the index is
    // invalid, and showRowMenu then does nothing.
    connect(this, &QListView::customContextMenuRequested, this, [this](const QPoint &point) {
        showRowMenu(indexAt(point), viewport()->mapToGlobal(point));
    });
}

void TransferList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            runRowButton(current);
            return;
        case Qt::Key_Delete:
            cancelRow(current);
            return;
        case Qt::Key_Menu:
            showRowMenu(current, viewport()->mapToGlobal(visualRect(current).center()));
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void TransferList::showRowMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    if (!index.isValid())
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("transferRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Rows may move or vanish while the menu is open. A persistent index follows its row and turns
    // invalid once the row is removed, and the actions then do nothing.
    const QPersistentModelIndex row(index);
    if (index.data(TransferListModel::CanStartRole).toBool())
        menu->addAction(tr("Start"), this, [this, row] { startRow(row); });
    if (index.data(TransferListModel::CanCancelRole).toBool())
        menu->addAction(tr("Cancel"), this, [this, row] { cancelRow(row); });
    // A row that can be both started and retried gets Start and no Retry, as on its button.
    if (index.data(TransferListModel::CanRetryRole).toBool()
        && !index.data(TransferListModel::CanStartRole).toBool())
        menu->addAction(tr("Retry"), this, [this, row] { retryRow(row); });
    if (index.data(TransferListModel::StatusRole).toString()
        == rawValue(Transfer::Status::completed)) {
        // Copied out now, so both actions keep their path even if the row is gone by the time one
        // is chosen.
        const QString local = index.data(TransferListModel::LocalPathRole).toString();
        menu->addAction(tr("Open"), this, [local] { LocalFileActions::open(local); });
        menu->addAction(
            tr("Show in Folder"), this, [local] { LocalFileActions::showInFolder(local); });
    }
    if (index.data(TransferListModel::RemotePartLeftRole).toBool())
        menu->addAction(tr("Remove the Part Sent from the Server"), this, [this, row] {
            if (row.isValid())
                m_transferManager.removeRemotePart(row.data(TransferListModel::IdRole).toUuid());
        });
    if (menu->isEmpty()) {
        // A menu that is never shown is never closed, so WA_DeleteOnClose would not free it.
        delete menu;
        return;
    }
    menu->popup(globalPosition);
}

void TransferList::cancelRow(const QModelIndex &index)
{
    if (index.isValid())
        m_transferManager.cancel(index.data(TransferListModel::IdRole).toUuid());
}

void TransferList::retryRow(const QModelIndex &index)
{
    if (index.isValid())
        m_transferManager.retry(index.data(TransferListModel::IdRole).toUuid());
}

void TransferList::startRow(const QModelIndex &index)
{
    if (index.isValid())
        m_transferManager.start(index.data(TransferListModel::IdRole).toUuid());
}

// Tests start before retry, the order TransferRow uses for the symbol and the click, so that
// Return does what the button shows.
void TransferList::runRowButton(const QModelIndex &index)
{
    if (index.data(TransferListModel::CanStartRole).toBool())
        startRow(index);
    else if (index.data(TransferListModel::CanRetryRole).toBool())
        retryRow(index);
    else
        cancelRow(index);
}

} // namespace Orvanta
