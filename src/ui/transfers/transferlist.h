#pragma once

#include <QListView>

namespace Orvanta {

class TransferManager;

/// @brief A list of transfers, each drawn by TransferRow, over a model with the roles of
/// TransferListModel (the list model itself or a filter over it). A row is cancelled or
/// retried with its button, its menu (right click or the menu key) or the keyboard: Return
/// runs the row's button, Delete cancels.
class TransferList final : public QListView
{
    Q_OBJECT

public:
    TransferList(
        TransferManager &transferManager, QAbstractItemModel *model, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showRowMenu(const QModelIndex &index, const QPoint &globalPosition);
    void cancelRow(const QModelIndex &index);
    void retryRow(const QModelIndex &index);
    void startRow(const QModelIndex &index);
    /// The row's button: retry when it can be retried, else cancel.
    void runRowButton(const QModelIndex &index);

    TransferManager &m_transferManager;
};

} // namespace Orvanta
