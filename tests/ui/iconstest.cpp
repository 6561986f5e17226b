/*
 * Renders icons to pixmaps and inspects the result, since a QIcon alone does not prove that there
 * is an image behind it. Symbols and balls are looked up by name, and a failing name is printed
 * with the check.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ui/icons.h"

using namespace Orvanta;

namespace {

TEST(IconsTest, EverySymbolTheViewsUseHasAnIcon)
{
    for (const char *name :
        {"plus", "server.rack", "network", "power", "arrow.up", "arrow.clockwise", "arrow.down",
            "folder", "folder.fill", "doc.fill", "arrow.down.circle", "trash", "pencil"}) {
        const QIcon icon = Icons::symbol(QString::fromLatin1(name));
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << name;
    }
    // An unknown name gives a null icon, not a substitute picture.
    EXPECT_TRUE(Icons::symbol(QStringLiteral("no.such.symbol")).isNull());
}

TEST(IconsTest, ColourBallsAndApplicationIconComeFromTheResources)
{
    for (const char *color :
        {"blue", "gray", "green", "orange", "purple", "red", "white", "yellow"}) {
        const QImage image = Icons::ball(QStringLiteral("ball-%1").arg(QLatin1String(color)))
                                 .pixmap(18, 18)
                                 .toImage();
        ASSERT_FALSE(image.isNull()) << color;
        // The centre of a ball is painted, its corner is not.
        EXPECT_GT(qAlpha(image.pixel(9, 9)), 200) << color;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << color;
    }
    EXPECT_FALSE(Icons::application().pixmap(96, 96).isNull());
}

TEST(IconsTest, TintedIconIsOneColour)
{
    const QPixmap pixmap = Icons::tinted(
        Icons::ball(QStringLiteral("ball-red")), QSize(20, 20), QColor(0, 0, 255), 1.0);
    const QImage image = pixmap.toImage();
    // Samples the middle, where the ball is painted. Building a QColor from a pixel value ignores
    // its alpha, so only red, green and blue are compared.
    EXPECT_EQ(QColor(image.pixel(10, 10)).rgb(), QColor(0, 0, 255).rgb());
}

} // namespace
