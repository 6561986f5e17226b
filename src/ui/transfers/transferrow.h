#pragma once

#include <QStyledItemDelegate>

namespace Orvanta {

/// @brief Draws one transfer of the queue panel: a blue up or down arrow, the file name,
/// the transferred size and the row's button (start for a transfer brought back from an
/// earlier run, cancel while it waits or runs, retry once it failed or was cancelled) at the right
/// edge, a progress bar, and under it the row's state in words (the error in red) with the site and
/// the local folder at the right. The bar shows the fraction clamped to 0…1; the transfer itself
/// keeps its value. A click on the button asks for its action.
class TransferRow final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TransferRow(QObject *parent = nullptr);

    /// The bar's value for a transfer's progress: 0 when unknown, else clamped to 0…1.
    static double barValue(const QVariant &progress);
    /// Where the row's button is drawn, or an empty rectangle when the row has none.
    static QRect buttonRect(const QStyleOptionViewItem &option, const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    void cancelRequested(const QModelIndex &index);
    void retryRequested(const QModelIndex &index);
    void startRequested(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
};

} // namespace Orvanta
