/*
 * Turns a site colour into its stored text and back. One switch holds the texts; the reverse
 * lookup, the image name and the hash are all derived from it, so they cannot drift apart.
 */
#include "sites/sitecolor.h"

namespace Orvanta {

QString rawValue(SiteColor color)
{
    switch (color) {
    case SiteColor::blue:
        return QStringLiteral("blue");
    case SiteColor::gray:
        return QStringLiteral("gray");
    case SiteColor::green:
        return QStringLiteral("green");
    case SiteColor::orange:
        return QStringLiteral("orange");
    case SiteColor::purple:
        return QStringLiteral("purple");
    case SiteColor::red:
        return QStringLiteral("red");
    case SiteColor::white:
        return QStringLiteral("white");
    case SiteColor::yellow:
        return QStringLiteral("yellow");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<SiteColor> siteColorFromRawValue(QStringView rawValue)
{
    const QList<SiteColor> colors = allSiteColors();
    for (SiteColor color : colors) {
        // Qualified because the parameter of the same name hides the function.
        if (rawValue == Orvanta::rawValue(color))
            return color;
    }
    return std::nullopt;
}

QString assetName(SiteColor color)
{
    return QStringLiteral("ball-") + rawValue(color);
}

QList<SiteColor> allSiteColors()
{
    // Kept by hand: a colour missing here would still be written by rawValue() but never read back
    // by siteColorFromRawValue().
    return {SiteColor::blue, SiteColor::gray, SiteColor::green, SiteColor::orange,
        SiteColor::purple, SiteColor::red, SiteColor::white, SiteColor::yellow};
}

size_t qHash(SiteColor color, size_t seed) noexcept
{
    return qHash(rawValue(color), seed);
}

} // namespace Orvanta
