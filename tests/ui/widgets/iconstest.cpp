#include <gtest/gtest.h>

#include <QImage>

#include "ui/widgets/icons.h"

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
    EXPECT_TRUE(Icons::symbol(QStringLiteral("no.such.symbol")).isNull());
}

// Without an icon theme the style's stop icon, a red cross, stood for Disconnect.
TEST(IconsTest, PowerIsAPowerSymbolWithoutAnIconTheme)
{
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QString());
    const QImage image = Icons::symbol(QStringLiteral("power")).pixmap(16, 16).toImage();
    QIcon::setThemeName(theme);
    ASSERT_FALSE(image.isNull());
    const auto painted = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 100; };
    // A ring open at the top, with a stroke standing in the opening.
    EXPECT_TRUE(painted(8, 2));
    EXPECT_TRUE(painted(8, 6));
    EXPECT_TRUE(painted(8, 13));
    EXPECT_TRUE(painted(3, 9));
    EXPECT_TRUE(painted(13, 9));
    EXPECT_FALSE(painted(8, 10));
    EXPECT_FALSE(painted(5, 3));
    EXPECT_FALSE(painted(11, 3));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            EXPECT_FALSE(color.alpha() > 0 && color.red() > color.green() + 60)
                << "a red pixel at " << x << "," << y;
        }
    }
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
    EXPECT_EQ(QColor(image.pixel(10, 10)).rgb(), QColor(0, 0, 255).rgb());
}

} // namespace
