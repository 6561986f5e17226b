/*
 * Builds the panel of queued transfers and keeps its header in step with the queue. The rows come
 * from a TransferListModel seen through a BatchFilterModel, and TransferList shows them, while the
 * header's buttons call the TransferManager directly. Each transfersChanged signal runs
 * updateHeaderAndBody, which works out the buttons, the summary and the empty message afresh.
 */
#include "ui/transfers/transferqueueview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "transfers/batchfiltermodel.h"
#include "transfers/transferlistmodel.h"
#include "transfers/transfermanager.h"
#include "ui/widgets/divider.h"
#include "ui/transfers/transferlist.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

TransferQueueView::TransferQueueView(TransferManager &transferManager, QWidget *parent)
    : QWidget(parent)
    , m_transferManager(transferManager)
{
    setObjectName(QStringLiteral("TransferQueueView"));
    // Its height is the user's, dragged at its top border; this much always shows a row.
    setMinimumHeight(96);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeDivider(this));
    // The order of these calls is the order from top to bottom, since each setup method appends to
    // the layout, which has to exist first. The connection comes after both, because
    // updateHeaderAndBody uses the widgets and the filter they create.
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
    m_startAll = new QPushButton(tr("Start All"), header);
    m_startAll->setObjectName(QStringLiteral("startAll"));
    m_startAll->setFlat(true);
    m_startAll->setAutoDefault(false);
    m_startAll->setAccessibleDescription(tr("Starts the transfers kept from the last run"));
    row->addWidget(m_startAll);
    connect(m_startAll, &QPushButton::clicked, &m_transferManager, &TransferManager::startAll);
    m_clear = new QPushButton(tr("Clear Completed"), header);
    m_clear->setFlat(true);
    m_clear->setAutoDefault(false);
    row->addWidget(m_clear);
    connect(m_clear, &QPushButton::clicked, &m_transferManager, &TransferManager::clearCompleted);
    static_cast<QVBoxLayout *>(layout())->addWidget(header);
}

void TransferQueueView::setupBody()
{
    auto *model = new TransferListModel(&m_transferManager, this);
    m_rows = new BatchFilterModel(QUuid(), this);
    m_rows->setSourceModel(model);
    m_list = new TransferList(m_transferManager, m_rows, this);
    m_list->setObjectName(QStringLiteral("transferList"));
    m_list->setAccessibleName(tr("Transfers"));
    // Connected after the list got its model, so the list has handled the insertion before it
    // scrolls. Listening to the filter rather than to its source leaves out rows the filter hides.
    connect(m_rows, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first) { m_list->scrollTo(m_rows->index(first, 0)); });
    m_noTransfers = new QLabel(this);
    m_noTransfers->setAlignment(Qt::AlignCenter);
    m_noTransfers->setTextFormat(Qt::PlainText);
    m_noTransfers->setForegroundRole(QPalette::PlaceholderText);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(m_list, 1);
    layout->addWidget(m_noTransfers, 1);
}

void TransferQueueView::updateHeaderAndBody()
{
    const bool empty = m_rows->rowCount() == 0;
    // Only the panel's own rows: a large folder transfer's files are not walked each report.
    bool anyFinished = false;
    bool anyToStart = false;
    // Stops as soon as both flags are set, since further rows could not change them.
    for (int row = 0; row < m_rows->rowCount() && !(anyFinished && anyToStart); ++row) {
        // transferAt is given a row of the source model, so the filter's row is mapped back first:
        // if three files of a folder transfer lead the queue, row 0 here is row 3 there.
        const Transfer &transfer
            = m_transferManager.transferAt(m_rows->mapToSource(m_rows->index(row, 0)).row());
        anyFinished = anyFinished || transfer.isFinished();
        anyToStart = anyToStart || transfer.canStart();
    }
    m_startAll->setVisible(anyToStart);
    m_clear->setVisible(!empty);
    m_clear->setEnabled(anyFinished);
    m_summary->setText(m_transferManager.summaryText());
    // The list and the label have the same stretch and exactly one of them is visible, so either
    // fills the space below the header.
    m_list->setVisible(!empty);
    // No rows here does not mean an empty queue: with only the 12 files of one folder transfer
    // queued, count() is 12 and rowCount() is 0, so the second text says where they are.
    m_noTransfers->setText(m_transferManager.count() == 0
            ? tr("No transfers")
            : tr("The files of folder transfers are listed with their folder, above"));
    m_noTransfers->setVisible(empty);
}

} // namespace Orvanta
