#pragma once

#include <QWidget>

#include "ui/transfers/transferlist.h"

class QLabel;
class QPushButton;

namespace Orvanta {

class BatchFilterModel;
class TransferManager;

/// @brief The transfer queue panel, as high as the user drags it: a header with the queue's
/// summary, "Start All" while transfers kept from the last run wait for their start, and "Clear
/// Completed", and one row per transfer queued on its own in queue order, updated on every progress
/// report (the files of a folder transfer are listed with their batch, under Folders). The rows
/// have the controls of TransferList. The list shows a row as soon as it is added. The summary
/// counts every transfer, the files of batches too.
class TransferQueueView final : public QWidget
{
    Q_OBJECT

public:
    TransferQueueView(TransferManager &transferManager, QWidget *parent = nullptr);

    TransferList *list() const { return m_list; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *startAllButton() const { return m_startAll; }
    QLabel *summary() const { return m_summary; }

private:
    void setupHeader();
    void setupBody();
    void updateHeaderAndBody();

    TransferManager &m_transferManager;
    BatchFilterModel *m_rows = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_startAll = nullptr;
    QPushButton *m_clear = nullptr;
    TransferList *m_list = nullptr;
    QLabel *m_noTransfers = nullptr;
};

} // namespace Orvanta
