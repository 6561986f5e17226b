/*
 * Derives each text style from the font or widget passed in, and keeps no state of its own.
 */
#include "ui/textstyle.h"

#include <QFontDatabase>
#include <QWidget>

namespace Orvanta::TextStyle {

QFont headline(const QFont &body)
{
    QFont font = body;
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont caption(const QFont &body)
{
    QFont font = body;
    // Scaled from the body size: 10 points become 8.5.
    font.setPointSizeF(body.pointSizeF() * 0.85);
    return font;
}

QFont subheadline(const QFont &body)
{
    QFont font = body;
    font.setPointSizeF(body.pointSizeF() * 0.93);
    return font;
}

QFont monospaced(const QFont &body)
{
    // Only the size comes from the body font; its weight and slant are not carried over.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(body.pointSizeF());
    return font;
}

QColor secondary(const QWidget *widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.6f);
    return color;
}

} // namespace Orvanta::TextStyle
