#include "ui/help/quoteview.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/widgets/viewstyle.h"

namespace Orvanta {

QuoteView::QuoteView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
}

QuoteView::~QuoteView() = default;

void QuoteView::paintEvent(QPaintEvent *)
{
    QColor background = TextStyle::secondary(palette());
    background.setAlphaF(0.08f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, background);
}

} // namespace Orvanta
