/*
 * Paints one row of a transfer list from model data alone. paint() puts the arrow, name and size
 * on one text line and the progress bar below it, reading the values from the index through
 * TransferListModel's roles. Nothing is kept between calls. sizeHint() adds up the same spacing
 * and bar height, so a change to the layout has to be made in both.
 */
#include "ui/transferrow.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>

#include "transfers/transfer.h"
#include "transfers/transferlistmodel.h"
#include "ui/icons.h"
#include "ui/viewstyle.h"
#include "ui/viewmetrics.h"

namespace Orvanta {

namespace {

using namespace ViewMetrics;

constexpr int spacing = 6;
constexpr int barHeight = 6;
constexpr int barSteps = 1000;

} // namespace

TransferRow::TransferRow(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

double TransferRow::barValue(const QVariant &progress)
{
    if (!progress.isValid())
        return 0;
    // 1.2 gives 1 and -0.1 gives 0, so paint() stays within the bar's range.
    return std::clamp(progress.toDouble(), 0.0, 1.0);
}

void TransferRow::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect area = option.rect.adjusted(
        horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QFont body = option.font;
    const QFont caption = TextStyle::caption(body);
    const int lineHeight = QFontMetrics(body).height();

    const bool upload = index.data(TransferListModel::DirectionRole).toString()
        == rawValue(Transfer::Direction::upload);
    const QRect iconRect(area.left() + (iconFrame - iconSize) / 2,
        area.top() + (lineHeight - iconSize) / 2, iconSize, iconSize);
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    painter->drawPixmap(iconRect.topLeft(),
        Icons::colored(upload ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down"),
            QSize(iconSize, iconSize), SystemColor::blue, ratio));

    const QString sizeText = index.data(TransferListModel::FormattedProgressRole).toString();
    const QFontMetrics captionMetrics(caption);
    const int sizeWidth = captionMetrics.horizontalAdvance(sizeText);
    // QRect::right() is the last pixel inside, hence the extra 1: with right() at 299 and a text
    // 50 wide, the rectangle starts at 249, is 51 wide and ends at 299 again. The name gets what
    // is left.
    const QRect sizeRect(area.right() - sizeWidth, area.top(), sizeWidth + 1, lineHeight);
    const int nameLeft = area.left() + iconFrame + spacing;
    const QRect nameRect(nameLeft, area.top(), sizeRect.left() - spacing - nameLeft, lineHeight);

    // The view paints its rows with one painter, so the font and pen set here must not leak out.
    painter->save();
    painter->setFont(body);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(body).elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, nameRect.width()));
    painter->setFont(caption);
    const QColor dimmed = TextStyle::secondary(option.palette, QPalette::Text);
    painter->setPen(dimmed);
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, sizeText);
    painter->restore();

    QStyleOptionProgressBar bar;
    bar.initFrom(widget);
    bar.rect = QRect(area.left(), area.top() + lineHeight + spacing, area.width(), barHeight);
    bar.minimum = 0;
    bar.maximum = barSteps;
    // The style option takes whole numbers: 0.4567 becomes step 456 of 1000.
    bar.progress
        = static_cast<int>(barValue(index.data(TransferListModel::ProgressRole)) * barSteps);
    bar.textVisible = false;
    // Styles take the bar's direction from this flag; without it the bar counts as vertical.
    bar.state |= QStyle::State_Horizontal;
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}

QSize TransferRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The last 6 is free room below the bar, since paint() places everything from the top.
    const int height
        = QFontMetrics(option.font).height() + spacing + barHeight + 2 * verticalPadding + 6;
    return {iconFrame + 2 * horizontalPadding, height};
}

} // namespace Orvanta
