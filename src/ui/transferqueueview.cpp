#include "ui/transferqueueview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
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
    row->addStretch();
    m_clear = new QPushButton(tr("Clear Completed"), header);
    m_clear->setFlat(true);
    m_clear->setAutoDefault(false);
    row->addWidget(m_clear);
    connect(m_clear, &QPushButton::clicked, &m_transferManager, &TransferManager::clearCompleted);
    static_cast<QVBoxLayout *>(layout())->addWidget(header);
}

void TransferQueueView::setupBody()
{
    m_model = new TransferListModel(&m_transferManager, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("transferList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TransferRow(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_noTransfers = new QLabel(tr("No transfers"), this);
    m_noTransfers->setAlignment(Qt::AlignCenter);
    m_noTransfers->setTextFormat(Qt::PlainText);
    m_noTransfers->setForegroundRole(QPalette::PlaceholderText);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(m_list, 1);
    layout->addWidget(m_noTransfers, 1);
}

void TransferQueueView::updateHeaderAndBody()
{
    const bool empty = m_transferManager.count() == 0;
    bool anyFinished = false;
    for (qsizetype i = 0; i < m_transferManager.count() && !anyFinished; ++i) {
        anyFinished = m_transferManager.transferAt(i).isFinished();
    }
    m_clear->setVisible(!empty);
    m_clear->setEnabled(anyFinished);
    m_list->setVisible(!empty);
    m_noTransfers->setVisible(empty);
}

} // namespace Orvanta
