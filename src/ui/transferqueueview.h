#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;

namespace Orvanta {

class TransferListModel;
class TransferManager;

/// @brief The transfer queue panel, 200 high: a header with the queue's summary and "Clear
/// Completed", and one row per transfer in queue order, updated on every progress report.
/// A row is cancelled or retried with its button, its menu (right click or the menu key)
/// or the keyboard: Return runs the row's button, Delete cancels. The list shows a row
/// as soon as it is added.
class TransferQueueView final : public QWidget
{
    Q_OBJECT

public:
    TransferQueueView(TransferManager &transferManager, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    QPushButton *clearButton() const { return m_clear; }
    QLabel *summary() const { return m_summary; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupHeader();
    void setupBody();
    void updateHeaderAndBody();
    void showRowMenu(const QModelIndex &index, const QPoint &globalPosition);
    void cancelRow(const QModelIndex &index);
    void retryRow(const QModelIndex &index);
    /// The row's button: retry when it can be retried, else cancel.
    void runRowButton(const QModelIndex &index);

    TransferManager &m_transferManager;
    TransferListModel *m_model = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_clear = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_noTransfers = nullptr;
};

} // namespace Orvanta
