#include "ui/help/textstyles.h"

#include <QPalette>

namespace Orvanta {

QFont styledFont(TextStyle style, const QFont &body)
{
    // Ratios of the usual desktop type scale to a 13-point body text.
    qreal ratio = 1.0;
    switch (style) {
    case TextStyle::title:
        ratio = 22.0 / 13.0;
        break;
    case TextStyle::title2:
        ratio = 17.0 / 13.0;
        break;
    case TextStyle::title3:
        ratio = 15.0 / 13.0;
        break;
    case TextStyle::headline:
    case TextStyle::body:
        break;
    }
    QFont font = body;
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF() * ratio);
    else
        font.setPixelSize(qRound(body.pixelSize() * ratio));
    return font;
}

QColor secondaryTextColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

} // namespace Orvanta
