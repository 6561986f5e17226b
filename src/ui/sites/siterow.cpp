/*
 * Lays out and paints a sidebar row by hand from the model's roles, keeping no state between rows.
 * paint puts the ball at the left and the connected dot at the right, then gives both text lines
 * the width that remains. sizeHint reserves the height from the same fonts and constants, so the
 * two must change together.
 */
#include "ui/sites/siterow.h"

#include <QApplication>
#include <QPainter>

#include "sites/sitelistmodel.h"
#include "ui/sites/connectedsitemodel.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/viewstyle.h"
#include "ui/widgets/viewmetrics.h"

namespace Orvanta {

namespace {

using namespace ViewMetrics;

constexpr int ballSize = 18;
constexpr int spacing = 8;
constexpr int lineSpacing = 2;
constexpr int connectedDot = 8;

} // namespace

SiteRow::SiteRow(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

// Gives the placeholder for display only; the model's name stays empty.
QString SiteRow::nameLine(const QModelIndex &index)
{
    const QString name = index.data(SiteListModel::NameRole).toString();
    return name.isEmpty() ? tr("Untitled") : name;
}

bool SiteRow::isConnectedRow(const QModelIndex &index)
{
    return index.data(ConnectedSiteModel::ConnectedRole).toBool();
}

QString SiteRow::hostLine(const QModelIndex &index)
{
    return index.data(SiteListModel::HostRole).toString();
}

void SiteRow::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

    const QRect area = option.rect.adjusted(
        horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // QRect::center() rounds down, and the added 1 makes up for it. In an area 40 high starting at
    // 0 the centre is 19, so the ball covers 11 to 28, with 11 pixels free above and below.
    const QRect ball(area.left(), area.center().y() - ballSize / 2 + 1, ballSize, ballSize);
    Icons::ball(index.data(SiteListModel::ColorAssetNameRole).toString()).paint(painter, ball);

    const QFont body = option.font;
    const QFont caption = TextStyle::caption(body);
    const int nameHeight = QFontMetrics(body).height();
    const int hostHeight = QFontMetrics(caption).height();
    // right() is the last pixel inside the rectangle, hence the added 1.
    const int textLeft = ball.right() + 1 + spacing;
    const int top = area.center().y() - (nameHeight + lineSpacing + hostHeight) / 2 + 1;
    const bool connected = isConnectedRow(index);
    // A connected row gives up 16 pixels, the dot and its gap, so a long name is cut before it
    // reaches the dot.
    const int width = area.right() - textLeft - (connected ? connectedDot + spacing : 0);

    // The view uses one painter for many rows; without save and restore the pen, font and
    // antialiasing would carry over.
    painter->save();
    if (connected) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(SystemColor::green);
        painter->drawEllipse(QRect(area.right() - connectedDot,
            area.center().y() - connectedDot / 2, connectedDot, connectedDot));
    }
    QFont name = body;
    name.setBold(connected);
    painter->setFont(name);
    painter->setPen(option.palette.color(QPalette::Text));
    const QRect nameRect(textLeft, top, width, nameHeight);
    // Elided with the metrics of the font really used, since bold text is wider than the body
    // font.
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(name).elidedText(nameLine(index), Qt::ElideRight, width));
    painter->setFont(caption);
    const QColor dimmed = TextStyle::secondary(option.palette, QPalette::Text);
    painter->setPen(dimmed);
    const QRect hostRect(textLeft, nameRect.bottom() + 1 + lineSpacing, width, hostHeight);
    painter->drawText(hostRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(caption).elidedText(hostLine(index), Qt::ElideRight, width));
    painter->restore();
}

// Ignores the index, so rows drawn in one font are equally high, as the list's uniform item sizes
// require. Text of 17 and 14 pixels needs 33, more than the ball's 18. The width covers no text,
// because paint elides it.
QSize SiteRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int text = QFontMetrics(option.font).height() + lineSpacing
        + QFontMetrics(TextStyle::caption(option.font)).height();
    return {ballSize + spacing + 2 * horizontalPadding,
        std::max(ballSize, text) + 2 * verticalPadding + 4};
}

} // namespace Orvanta
