/*
 * Derives the views' fonts and colours from what the caller passes in. The sized styles go through
 * scaled(), which multiplies the body font's size and keeps its other attributes, while
 * secondary() and setSecondary() work on a palette in the same way.
 */
#include "ui/widgets/viewstyle.h"

#include <QFontDatabase>
#include <QWidget>

namespace Orvanta {

namespace {

// Scales point-sized and pixel-sized fonts alike.
QFont scaled(const QFont &body, qreal ratio)
{
    QFont font = body;
    // A font sized in pixels reports a point size of -1, so the sign tells which unit to scale. A
    // 13-point body gives a 22-point title.
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF() * ratio);
    else
        font.setPixelSize(qRound(body.pixelSize() * ratio));
    return font;
}

} // namespace

// Ratios of the usual desktop type scale to a 13-point body text.
QFont TextStyle::title(const QFont &body)
{
    return scaled(body, 22.0 / 13.0);
}

QFont TextStyle::title2(const QFont &body)
{
    return scaled(body, 17.0 / 13.0);
}

QFont TextStyle::title3(const QFont &body)
{
    return scaled(body, 15.0 / 13.0);
}

QFont TextStyle::headline(const QFont &body)
{
    QFont font = body;
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont TextStyle::subheadline(const QFont &body)
{
    return scaled(body, 0.93);
}

QFont TextStyle::caption(const QFont &body)
{
    return scaled(body, 0.85);
}

QFont TextStyle::monospaced(const QFont &body)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(body.pointSizeF());
    return font;
}

QColor TextStyle::secondary(const QPalette &palette, QPalette::ColorRole role)
{
    QColor color = palette.color(role);
    // The alpha is set, not multiplied, so applying setSecondary() twice dims the text no further.
    color.setAlphaF(0.6f);
    return color;
}

void TextStyle::setSecondary(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, secondary(palette));
    widget->setPalette(palette);
}

QColor SystemColor::ofSite(SiteColor color)
{
    switch (color) {
    case SiteColor::blue:
        return blue;
    case SiteColor::gray:
        return gray;
    case SiteColor::green:
        return green;
    case SiteColor::orange:
        return orange;
    case SiteColor::purple:
        return purple;
    case SiteColor::red:
        return red;
    case SiteColor::white:
        return white;
    case SiteColor::yellow:
        return yellow;
    }
    // Reached only by a value outside the cases above; the colour returned is then invalid.
    return {};
}

} // namespace Orvanta
