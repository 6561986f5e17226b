/*
 * Checks the About dialog in two ways: the static function that builds the version line is fed
 * four combinations of present and missing parts, and a shown dialog has its labels looked up by
 * object name. The expected version numbers come from compile-time macros and the licence,
 * homepage and developers from the metainfo file that another macro points to, so the dialog is
 * compared with the packaged metadata rather than with a second copy of it kept here.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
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
    // The two parts fall back separately: a build of 45 with no short version gives "Version 1.0
    // (45)", not the whole default line. The expected text is streamed so that a failure names its
    // row.
    for (const auto &c : cases)
        EXPECT_EQ(AboutView::versionText(c.shortVersion, c.build), c.expected)
            << c.expected.toStdString();
}

TEST(AboutViewTest, ShowsIconNameAndVersionWithoutButtonsAndClosesOnEscape)
{
    AboutView view;
    view.show();
    // The visibility checks and the Escape key further down need a window that is really on
    // screen, so the test stops here if it is not exposed.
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

    EXPECT_EQ(view.windowTitle(), QStringLiteral("About Orvanta"));

    // The licence and the address are the ones the software centres read.
    QFile metainfo(QStringLiteral(ORVANTA_TEST_METAINFO));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QString stated = QString::fromUtf8(metainfo.readAll());
    // Returns the first captured group, which is empty when the pattern does not match. The two
    // asserts on licence and homepage catch that, because contains() with an empty string is true
    // for whatever text a label has.
    const auto element = [&stated](const QString &pattern) {
        return QRegularExpression(pattern).match(stated).captured(1);
    };
    const QString licence = element(QStringLiteral("<project_license>([^<]+)<"));
    const QString homepage = element(QStringLiteral("<url type=\"homepage\">([^<]+)<"));
    const QString developers = element(QStringLiteral("<developer_name>([^<]+)<"));
    ASSERT_FALSE(licence.isEmpty());
    ASSERT_FALSE(homepage.isEmpty());
    const auto *licenceLabel = view.findChild<QLabel *>(QStringLiteral("licence"));
    const auto *copyright = view.findChild<QLabel *>(QStringLiteral("copyright"));
    const auto *address = view.findChild<QLabel *>(QStringLiteral("address"));
    ASSERT_TRUE(licenceLabel && copyright && address);
    EXPECT_TRUE(licenceLabel->text().contains(licence)) << licenceLabel->text().toStdString();
    EXPECT_TRUE(copyright->text().startsWith(QStringLiteral("Copyright © ")));
    EXPECT_TRUE(copyright->text().endsWith(developers)) << copyright->text().toStdString();
    EXPECT_EQ(address->accessibleName(), homepage);
    EXPECT_TRUE(address->text().contains(QStringLiteral("href=\"%1\"").arg(homepage)));
    for (const QLabel *label : {licenceLabel, copyright, address})
        EXPECT_TRUE(label->isVisible());

    // Escape reaches QDialog's own key handling, which rejects the dialog. The signal has to come
    // once, and the dialog has to be hidden by the time keyClick() returns, since nothing here
    // waits.
    QSignalSpy rejected(&view, &QDialog::rejected);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(view.isVisible());
}

} // namespace
