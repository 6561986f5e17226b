#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ui/shell/aboutview.h"

using namespace Orvanta;

namespace {

TEST(AboutViewTest, VersionLineFallsBackForMissingParts)
{
    const struct
    {
        QString shortVersion;
        QString build;
        QString expected;
    } cases[] = {
        {QString(), QString(), QStringLiteral("Version 1.0 (1)")},
        {QStringLiteral("2.3"), QStringLiteral("45"), QStringLiteral("Version 2.3 (45)")},
        {QStringLiteral("2.3"), QString(), QStringLiteral("Version 2.3 (1)")},
        {QString(), QStringLiteral("45"), QStringLiteral("Version 1.0 (45)")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AboutView::versionText(c.shortVersion, c.build), c.expected)
            << c.expected.toStdString();
}

TEST(AboutViewTest, ShowsIconNameAndVersionWithoutButtonsAndClosesOnEscape)
{
    AboutView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    EXPECT_EQ(view.width(), 320);
    EXPECT_TRUE(view.findChildren<QPushButton *>().isEmpty());
    const auto *icon = view.findChild<QLabel *>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    const auto *name = view.findChild<QLabel *>(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Orvanta"));
    EXPECT_EQ(name->font().weight(), QFont::DemiBold);
    const auto *version = view.findChild<QLabel *>(QStringLiteral("version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(),
        AboutView::versionText(
            QStringLiteral(ORVANTA_TEST_SHORT_VERSION), QStringLiteral(ORVANTA_TEST_BUILD_NUMBER)));

    QSignalSpy rejected(&view, &QDialog::rejected);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(view.isVisible());
}

} // namespace
