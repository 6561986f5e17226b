/*
 * Judges icons by rendering them to images and reading the pixels: whether anything is drawn,
 * where, and in which colour. The icon theme and the palette belong to the whole application, so
 * tests that change them put the old values back for the tests that follow. The colour tests share
 * one light and one dark palette and count exact colour matches. Widgets on screen learn of a new
 * palette through events, which must be processed before their pixels are grabbed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include "ui/widgets/icons.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/toolbutton.h"

using namespace Orvanta;

namespace {

TEST(IconsTest, EverySymbolTheViewsUseHasAnIcon)
{
    for (const char *name : {"plus", "server.rack", "network", "power", "arrow.up",
             "arrow.clockwise", "square.and.arrow.up", "arrow.down", "folder", "folder.fill",
             "doc.fill", "arrow.down.circle", "trash", "pencil"}) {
        const QIcon icon = Icons::symbol(QString::fromLatin1(name));
        // The rendered pixmap is tested, since an icon object can exist and still have nothing to
        // draw.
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
    // Put back after the picture is rendered but before the first ASSERT, which would leave the
    // test and keep the cleared theme for the others.
    QIcon::setThemeName(theme);
    ASSERT_FALSE(image.isNull());
    // Smoothed edges leave faint pixels; only those with an alpha above 100 of 255 count as
    // painted.
    const auto painted = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 100; };
    // A ring open at the top, with a stroke standing in the opening.
    EXPECT_TRUE(painted(8, 2));
    EXPECT_TRUE(painted(8, 6));
    EXPECT_TRUE(painted(8, 13));
    EXPECT_TRUE(painted(3, 9));
    EXPECT_TRUE(painted(13, 9));
    // The hollow middle of the ring, then the two gaps on either side of the stroke at the top.
    EXPECT_FALSE(painted(8, 10));
    EXPECT_FALSE(painted(5, 3));
    EXPECT_FALSE(painted(11, 3));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            // Grey has equal channels and passes; a pixel such as red 200, green 40 is 160 apart
            // and fails. The margin of 60 leaves room for a slight tint.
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

// setColor without a colour group sets the active, inactive and disabled groups alike, so with
// these palettes a disabled symbol is expected in the same text colour.
QPalette paletteOf(const QColor &window, const QColor &text)
{
    QPalette palette(text, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, text);
    return palette;
}

/// Sets the application's palette and the bare icon set (no theme) for as long as it lives.
class PaletteAndNoTheme final
{
public:
    // Remembers both settings before clearing the theme; the palette stays as it is until set() is
    // called.
    PaletteAndNoTheme()
        : m_theme(QIcon::themeName())
        , m_palette(QApplication::palette())
    {
        QIcon::setThemeName(QString());
    }
    // Runs also when an ASSERT leaves the test early, so the next test finds the palette and theme
    // it expects.
    ~PaletteAndNoTheme()
    {
        QApplication::setPalette(m_palette);
        QIcon::setThemeName(m_theme);
    }
    void set(const QPalette &palette) { QApplication::setPalette(palette); }

private:
    QString m_theme;
    QPalette m_palette;
};

/// How many pixels of @p image are @p color, and how many opaque ones are another colour.
std::pair<int, int> colourCount(const QImage &image, const QColor &color)
{
    // Pixels that are not fully opaque are left out of both counts, because smoothed edges do not
    // hold the exact colour once they are blended. A count of zero for the others therefore means
    // that every opaque pixel has the asked colour.
    int matching = 0;
    int other = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 255)
                continue;
            if (pixel.rgb() == color.rgb())
                ++matching;
            else
                ++other;
        }
    }
    return {matching, other};
}

// The order matters to the test of the palette change: its widgets are made on the first entry, so
// the step to the second is the real change.
const QList<std::pair<const char *, QPalette>> lightAndDark {
    {"light", paletteOf(QColor(0xef, 0xef, 0xef), QColor(0x1e, 0x1e, 0x1e))},
    {"dark", paletteOf(QColor(0x2a, 0x2a, 0x2a), QColor(0xf0, 0xf0, 0xf0))},
};

// Drawn dark grey, the own drawings vanished on a dark palette.
TEST(IconsTest, OwnDrawingsTakeThePalettesTextColour)
{
    PaletteAndNoTheme scope;
    for (const auto &[paletteName, palette] : lightAndDark) {
        scope.set(palette);
        const QColor text = palette.color(QPalette::WindowText);
        for (const char *name : {"plus", "lock.fill", "power", "arrow.up", "arrow.down", "network",
                 "square.and.arrow.up"}) {
            const QIcon icon = Icons::symbol(QString::fromLatin1(name));
            for (const qreal ratio : {1.0, 2.0}) {
                // At ratio 2 the same 32 by 32 icon is drawn with 64 by 64 pixels, so both
                // renderings must take the colour.
                const QImage image = icon.pixmap(QSize(32, 32), ratio).toImage();
                const auto [matching, other] = colourCount(image, text);
                // An empty picture would also have no pixel of another colour; asking for more
                // than 20 matches rules that out.
                EXPECT_GT(matching, 20) << name << " " << paletteName << " @" << ratio;
                EXPECT_EQ(other, 0) << name << " " << paletteName << " @" << ratio;
            }
            const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
            EXPECT_GT(colourCount(disabled, palette.color(QPalette::Disabled, QPalette::WindowText))
                          .first,
                20)
                << name << " disabled " << paletteName;
        }
    }
}

// A button and a label made on one palette show the next one without being made again.
TEST(IconsTest, ShownSymbolsFollowAPaletteChange)
{
    PaletteAndNoTheme scope;
    // Set before the widgets are made, so that they start out with the light colours.
    scope.set(lightAndDark.at(0).second);
    QWidget window;
    QToolButton *power = makeToolButton(
        QStringLiteral("power"), QStringLiteral("power"), QStringLiteral("Disconnect"), &window);
    power->setIconSize(QSize(24, 24));
    power->move(0, 0);
    auto *label
        = new SymbolLabel(QStringLiteral("arrow.up"), QSize(24, 24), QPalette::WindowText, &window);
    label->setGeometry(40, 0, 32, 32);
    window.resize(80, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto &[paletteName, palette] : lightAndDark) {
        scope.set(palette);
        // The widgets hear of the new palette through the event loop.
        QCoreApplication::processEvents();
        const QColor text = palette.color(QPalette::WindowText);
        // A grab also holds the widget's background, so the count of other colours says nothing
        // here and only the matches are used.
        EXPECT_GT(colourCount(power->grab().toImage(), text).first, 20) << paletteName;
        EXPECT_GT(colourCount(label->grab().toImage(), text).first, 20) << paletteName;
    }
}

TEST(IconsTest, TintedIconIsOneColour)
{
    // The ball is red to begin with, so an exactly blue centre shows that the tint replaces the
    // picture's colours and is not mixed with them.
    const QPixmap pixmap = Icons::tinted(
        Icons::ball(QStringLiteral("ball-red")), QSize(20, 20), QColor(0, 0, 255), 1.0);
    const QImage image = pixmap.toImage();
    EXPECT_EQ(QColor(image.pixel(10, 10)).rgb(), QColor(0, 0, 255).rgb());
}

} // namespace
