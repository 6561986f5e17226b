/*
 * Shows the transfers of a TransferManager as a list under a header with a summary and a clear
 * button. The list model feeds the rows, and the manager's transfersChanged signal refreshes
 * everything around them. Row buttons, keys and the row menu all end in cancelRow(), retryRow() or
 * a direct call to the manager, which name the transfer by its id. The view changes no transfer
 * itself; it asks the manager and waits for its signals.
 */
#include "ui/transferqueueview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "transfers/transferlistmodel.h"
#include "transfers/transfermanager.h"
#include "ui/divider.h"
#include "ui/viewstyle.h"
#include "ui/transferrow.h"

namespace Orvanta {

TransferQueueView::TransferQueueView(TransferManager &transferManager, QWidget *parent)
    : QWidget(parent)
    , m_transferManager(transferManager)
{
    setObjectName(QStringLiteral("TransferQueueView"));
    setFixedHeight(200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Header, divider and body each append to the same layout, so the order of these calls is the
    // order on screen. The first update comes last because it needs the widgets of both parts.
    setupHeader();
    layout->addWidget(makeDivider(this));
    setupBody();
    connect(&m_transferManager, &TransferManager::transfersChanged, this,
        &TransferQueueView::updateHeaderAndBody);
    updateHeaderAndBody();
}

void TransferQueueView::setupHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    auto *title = new QLabel(tr("Transfers"), header);
    title->setFont(TextStyle::headline(font()));
    title->setTextFormat(Qt::PlainText);
    row->addWidget(title);
    m_summary = new QLabel(header);
    m_summary->setObjectName(QStringLiteral("transferSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setFont(TextStyle::caption(font()));
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_summary);
    row->addStretch();
    m_clear = new QPushButton(tr("Clear Completed"), header);
    m_clear->setFlat(true);
    m_clear->setAutoDefault(false);
    row->addWidget(m_clear);
    connect(m_clear, &QPushButton::clicked, &m_transferManager, &TransferManager::clearCompleted);
    // The cast relies on the constructor having installed a QVBoxLayout before this call;
    // setupBody() relies on it too.
    static_cast<QVBoxLayout *>(layout())->addWidget(header);
}

void TransferQueueView::setupBody()
{
    m_model = new TransferListModel(&m_transferManager, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("transferList"));
    m_list->setModel(m_model);
    auto *row = new TransferRow(m_list);
    m_list->setItemDelegate(row);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAccessibleName(tr("Transfers"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses go to the list, which has the focus, so its keys are caught here without
    // subclassing it.
    m_list->installEventFilter(this);
    connect(row, &TransferRow::cancelRequested, this, &TransferQueueView::cancelRow);
    connect(row, &TransferRow::retryRequested, this, &TransferQueueView::retryRow);
    // The point is in viewport coordinates, as indexAt() expects. Over empty space the index is
    // invalid and no menu opens.
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint &point) {
        showRowMenu(m_list->indexAt(point), m_list->viewport()->mapToGlobal(point));
    });
    // Brings new transfers into view; of several rows inserted together, the first is scrolled to.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first) { m_list->scrollTo(m_model->index(first)); });
    m_noTransfers = new QLabel(tr("No transfers"), this);
    m_noTransfers->setAlignment(Qt::AlignCenter);
    m_noTransfers->setTextFormat(Qt::PlainText);
    m_noTransfers->setForegroundRole(QPalette::PlaceholderText);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(m_list, 1);
    layout->addWidget(m_noTransfers, 1);
}

// The list and the "No transfers" label share one place, and exactly one of them is set visible.
// Clearing is offered once there are rows, but enabled only if at least one has finished.
void TransferQueueView::updateHeaderAndBody()
{
    const bool empty = m_transferManager.count() == 0;
    bool anyFinished = false;
    // The search stops at the first finished transfer, as one is enough to enable the button.
    for (qsizetype i = 0; i < m_transferManager.count() && !anyFinished; ++i) {
        anyFinished = m_transferManager.transferAt(i).isFinished();
    }
    m_clear->setVisible(!empty);
    m_clear->setEnabled(anyFinished);
    m_summary->setText(m_transferManager.summaryText());
    m_list->setVisible(!empty);
    m_noTransfers->setVisible(empty);
}

// Handled keys return true, so the list does not act on them as well. Without a current row, and
// for other keys, the event takes its normal way.
bool TransferQueueView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid()) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                runRowButton(current);
                return true;
            case Qt::Key_Delete:
                cancelRow(current);
                return true;
            case Qt::Key_Menu:
                // A key press has no pointer position, so the menu opens at the middle of the row.
                showRowMenu(
                    current, m_list->viewport()->mapToGlobal(m_list->visualRect(current).center()));
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TransferQueueView::showRowMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    if (!index.isValid())
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("transferRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu stays open while transfers go on, and rows may move or vanish meanwhile. A
    // persistent index follows its row and turns invalid when the row is removed, which the
    // actions check when they run.
    const QPersistentModelIndex row(index);
    if (index.data(TransferListModel::CanCancelRole).toBool())
        menu->addAction(tr("Cancel"), this, [this, row] { cancelRow(row); });
    if (index.data(TransferListModel::CanRetryRole).toBool())
        menu->addAction(tr("Retry"), this, [this, row] { retryRow(row); });
    if (index.data(TransferListModel::RemotePartLeftRole).toBool())
        menu->addAction(tr("Remove the Part Sent from the Server"), this, [this, row] {
            if (row.isValid())
                m_transferManager.removeRemotePart(row.data(TransferListModel::IdRole).toUuid());
        });
    // No action fits this transfer. The menu was never shown, so it would get no close event to
    // delete it and is deleted here.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // popup() returns at once, so the menu must outlive this method; it deletes itself on closing.
    menu->popup(globalPosition);
}

// Accepts an invalid index, as left behind by a row removed while its menu was open, and then does
// nothing.
void TransferQueueView::cancelRow(const QModelIndex &index)
{
    if (index.isValid())
        m_transferManager.cancel(index.data(TransferListModel::IdRole).toUuid());
}

void TransferQueueView::retryRow(const QModelIndex &index)
{
    if (index.isValid())
        m_transferManager.retry(index.data(TransferListModel::IdRole).toUuid());
}

// Return and Enter retry a transfer that can be retried and otherwise ask to cancel it; the Delete
// key goes to cancelRow() in both cases.
void TransferQueueView::runRowButton(const QModelIndex &index)
{
    if (index.data(TransferListModel::CanRetryRole).toBool())
        retryRow(index);
    else
        cancelRow(index);
}

} // namespace Orvanta
