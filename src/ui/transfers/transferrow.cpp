/*
 * Paints a transfer row and recognises clicks on its button, without a child widget for either.
 * paint reads the roles of TransferListModel and works down from the top of option.rect: icon,
 * name, size and button, then the bar, then state and place. buttonRect serves both paint and
 * editorEvent, so the clickable area is the drawn one. A click leaves as a signal with the row's
 * index, and the receiver does the work.
 */
#include "ui/transfers/transferrow.h"

#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "transfers/transfer.h"
#include "transfers/transferlistmodel.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/viewstyle.h"
#include "ui/widgets/viewmetrics.h"

namespace Orvanta {

namespace {

using namespace ViewMetrics;

constexpr int spacing = 6;
constexpr int barHeight = 6;
// The style's bar takes whole numbers, so the 0…1 fraction is drawn in thousandths.
constexpr int barSteps = 1000;

} // namespace

TransferRow::TransferRow(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

double TransferRow::barValue(const QVariant &progress)
{
    if (!progress.isValid())
        return 0;
    return std::clamp(progress.toDouble(), 0.0, 1.0);
}

QRect TransferRow::buttonRect(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The null rectangle contains no point, so editorEvent never takes a click on a row without a
    // button for a button click.
    if (!index.data(TransferListModel::CanCancelRole).toBool()
        && !index.data(TransferListModel::CanRetryRole).toBool())
        return {};
    const QRect area = option.rect.adjusted(
        horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const int lineHeight = QFontMetrics(option.font).height();
    const int side = std::max(iconSize, lineHeight);
    // QRect::right() is the last pixel inside, hence the + 1: with area.right() at 299 and a side
    // of 16 the button covers 284 to 299. When the icon is taller than the text line, the offset
    // is negative and keeps the two centred on each other.
    return {area.right() - side + 1, area.top() + (lineHeight - side) / 2, side, side};
}

void TransferRow::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The highlight is lightened because the texts of a selected row are still drawn in the
    // ordinary Text colour, not in HighlightedText.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(
            option.rect, option.palette.brush(QPalette::Highlight).color().lighter(170));
    const QRect area = option.rect.adjusted(
        horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QFont body = option.font;
    const QFont caption = TextStyle::caption(body);
    const int lineHeight = QFontMetrics(body).height();
    const int captionHeight = QFontMetrics(caption).height();
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;

    const bool upload = index.data(TransferListModel::DirectionRole).toString()
        == rawValue(Transfer::Direction::upload);
    const QRect iconRect(area.left() + (iconFrame - iconSize) / 2,
        area.top() + (lineHeight - iconSize) / 2, iconSize, iconSize);
    painter->drawPixmap(iconRect.topLeft(),
        Icons::colored(upload ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down"),
            QSize(iconSize, iconSize), SystemColor::blue, ratio));

    const QRect button = buttonRect(option, index);
    if (!button.isEmpty()) {
        // Start wins over retry, and cancel is what remains. editorEvent and
        // TransferList::runRowButton test in the same order; a change here has to be made there
        // too, or the symbol and the action differ.
        const bool start = index.data(TransferListModel::CanStartRole).toBool();
        const bool retry = index.data(TransferListModel::CanRetryRole).toBool();
        const QColor tint = TextStyle::secondary(option.palette, QPalette::Text);
        const QString symbol = start ? QStringLiteral("play.fill")
            : retry                  ? QStringLiteral("arrow.clockwise")
                                     : QStringLiteral("xmark");
        painter->drawPixmap(button.topLeft()
                + QPoint((button.width() - iconSize) / 2, (button.height() - iconSize) / 2),
            Icons::colored(symbol, QSize(iconSize, iconSize),
                start || retry ? SystemColor::blue : tint, ratio));
    }
    // The size, the bar and the bottom line all end here, which keeps the button's column free
    // down the whole row: a button starting at 284 gives 278.
    const int textRight = button.isEmpty() ? area.right() : button.left() - spacing;

    const QString sizeText = index.data(TransferListModel::FormattedProgressRole).toString();
    const QFontMetrics captionMetrics(caption);
    const int sizeWidth = captionMetrics.horizontalAdvance(sizeText);
    const QRect sizeRect(textRight - sizeWidth, area.top(), sizeWidth + 1, lineHeight);
    const int nameLeft = area.left() + iconFrame + spacing;
    const QRect nameRect(nameLeft, area.top(), sizeRect.left() - spacing - nameLeft, lineHeight);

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

    const int barTop = area.top() + lineHeight + spacing;
    QStyleOptionProgressBar bar;
    bar.initFrom(widget);
    // initFrom has set rect to that of the whole widget, so the row's own strip must be assigned
    // after it.
    bar.rect = QRect(area.left(), barTop, textRight - area.left() + 1, barHeight);
    bar.minimum = 0;
    bar.maximum = barSteps;
    // The cast truncates: 0.4567 gives 456, and 0.9999 gives 999, so the bar is full only at a
    // fraction of 1.
    bar.progress
        = static_cast<int>(barValue(index.data(TransferListModel::ProgressRole)) * barSteps);
    bar.textVisible = false;
    // Qt 6 styles take the bar's direction from this flag.
    bar.state |= QStyle::State_Horizontal;
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);

    // The state in words (an error is the server's or the system's text, drawn as it is),
    // and at the right where the row belongs: its site and local folder, which give way
    // to the state when the line is short.
    const bool failed = index.data(TransferListModel::StatusRole).toString()
        == rawValue(Transfer::Status::failed);
    const QRect lineRect(
        area.left(), barTop + barHeight + spacing / 2, textRight - area.left() + 1, captionHeight);
    // simplified() turns line breaks in an error text into spaces, so the state stays on one line.
    const QString status = index.data(TransferListModel::StatusTextRole).toString().simplified();
    const int statusWidth
        = std::min(captionMetrics.horizontalAdvance(status) + 1, lineRect.width());
    const QRect statusRect(lineRect.left(), lineRect.top(), statusWidth, lineRect.height());
    // Takes what the state leaves after a gap of 12: with the line ending at 278 and the state at
    // 99, it starts at 112 and is 167 wide, ending at 278 again. When the state fills the line the
    // width is -12, and the test below drops the place.
    const QRect placeRect(statusRect.right() + 1 + 2 * spacing, lineRect.top(),
        lineRect.right() - statusRect.right() - 2 * spacing, lineRect.height());
    painter->save();
    painter->setFont(caption);
    painter->setPen(failed ? SystemColor::red : dimmed);
    painter->drawText(statusRect, Qt::AlignLeft | Qt::AlignVCenter,
        captionMetrics.elidedText(status, Qt::ElideRight, statusRect.width()));
    // With room for about four characters or fewer, a shortened place would tell the user nothing.
    if (placeRect.width() > captionMetrics.averageCharWidth() * 4) {
        painter->setPen(dimmed);
        painter->drawText(placeRect, Qt::AlignRight | Qt::AlignVCenter,
            captionMetrics.elidedText(index.data(TransferListModel::PlaceTextRole).toString(),
                Qt::ElideMiddle, placeRect.width()));
    }
    painter->restore();
}

bool TransferRow::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton
            && buttonRect(option, index).contains(mouse->position().toPoint())) {
            if (index.data(TransferListModel::CanStartRole).toBool())
                Q_EMIT startRequested(index);
            else if (index.data(TransferListModel::CanRetryRole).toBool())
                Q_EMIT retryRequested(index);
            else
                Q_EMIT cancelRequested(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QSize TransferRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Adds up the heights paint uses, from top to bottom, and 4 spare pixels; a change to the
    // layout there must be repeated here. With fonts 17 and 14 high it is 17 + 6 + 6 + 3 + 14 + 4
    // = 50, plus the padding. The result must stay the same for each row, as TransferList relies
    // on uniform sizes.
    const int height = QFontMetrics(option.font).height() + spacing + barHeight + spacing / 2
        + QFontMetrics(TextStyle::caption(option.font)).height() + 2 * verticalPadding + 4;
    return {iconFrame + 2 * horizontalPadding, height};
}

} // namespace Orvanta
