#pragma once

#include <QStyledItemDelegate>

namespace Orvanta {

/// @brief Draws one transfer of the queue panel: a blue up or down arrow, the file name,
/// the transferred size at the right edge and under them a progress bar. The bar shows the
/// fraction clamped to 0…1; the transfer itself keeps its value.
class TransferRow final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TransferRow(QObject *parent = nullptr);

    /// The bar's value for a transfer's progress: 0 when unknown, else clamped to 0…1.
    static double barValue(const QVariant &progress);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Orvanta
