#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;

namespace Orvanta {

class TransferListModel;
class TransferManager;

/// @brief The transfer queue panel, 200 high: a header with "Clear Completed" and one
/// row per transfer in queue order, updated on every progress report.
class TransferQueueView final : public QWidget
{
    Q_OBJECT

public:
    TransferQueueView(TransferManager &transferManager, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    QPushButton *clearButton() const { return m_clear; }

private:
    void setupHeader();
    void setupBody();
    void updateHeaderAndBody();

    TransferManager &m_transferManager;
    TransferListModel *m_model = nullptr;
    QPushButton *m_clear = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_noTransfers = nullptr;
};

} // namespace Orvanta
