/*
 * Paints a fixed-size colour circle whose ring alone tells checked from unchecked, and leaves the
 * toggling to QAbstractButton.
 */
#include "ui/sites/swatchbutton.h"

#include <QPainter>

namespace Orvanta {

SwatchButton::SwatchButton(const QColor &color, const QString &toolTip, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setCheckable(true);
    // Exclusivity works among checkable siblings, so the swatches of one choice must share a
    // parent widget.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFixedSize(sizeHint());
}

QSize SwatchButton::sizeHint() const
{
    return {20, 20};
}

void SwatchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, 20, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(circle);

    QColor ring = palette().color(QPalette::WindowText);
    const qreal lineWidth = isChecked() ? 2.5 : 1.0;
    if (!isChecked())
        ring.setAlphaF(0.25f);
    QPen pen(ring, lineWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The ring lies inside the circle's edge.
    const qreal inset = lineWidth / 2;
    // A pen straddles its path: a ring 2.5 wide is drawn on a circle inset by 1.25, so its outer
    // side meets the edge of the fill.
    painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
}

} // namespace Orvanta
