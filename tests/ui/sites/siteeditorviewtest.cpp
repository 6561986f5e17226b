#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ui/sites/siteeditorview.h"
#include "ui/sites/swatchbutton.h"

using namespace Orvanta;

namespace {

struct Saved
{
    Site site;
    QString password;
};

struct EditorCase
{
    const char *label;
    QString name;
    QString host;
    QString port;
    QString username;
    QString password;
    std::optional<Site> expected; // nothing: the confirm button stays disabled
    QString refusal = {}; // and says this beside it
};

Site makeSite(const QString &name, const QString &host, qint64 port, const QString &username,
    std::optional<SiteColor> color = SiteColor::gray)
{
    Site site;
    site.name = name;
    site.host = host;
    site.port = port;
    site.username = username;
    site.color = color;
    return site;
}

QLineEdit *field(QWidget &editor, const char *name)
{
    return editor.findChild<QLineEdit *>(QString::fromLatin1(name));
}

QPushButton *button(QWidget &editor, const QString &text)
{
    for (QPushButton *candidate : editor.findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

TEST(SiteEditorViewTest, CanSaveRulesAndSaveStep)
{
    const QString host = QStringLiteral("ftp.example.org");
    const QString name = QStringLiteral("Example");
    const QString portRefusal = QStringLiteral("The port must be a number from 1 to 65535.");
    const QString nameRefusal = QStringLiteral("Enter a name for the site.");
    const EditorCase cases[] = {
        {"port 21", name, host, QStringLiteral("21"), QStringLiteral("me"), QStringLiteral("pw"),
            makeSite(name, host, 21, QStringLiteral("me"))},
        {"port +21", name, host, QStringLiteral("+21"), {}, {}, makeSite(name, host, 21, {})},
        {"port 021", name, host, QStringLiteral("021"), {}, {}, makeSite(name, host, 21, {})},
        {"port 65535", name, host, QStringLiteral("65535"), {}, {},
            makeSite(name, host, 65535, {})},
        {"port 1", name, host, QStringLiteral("1"), {}, {}, makeSite(name, host, 1, {})},
        {"port 0", name, host, QStringLiteral("0"), {}, {}, std::nullopt, portRefusal},
        {"port 65536", name, host, QStringLiteral("65536"), {}, {}, std::nullopt, portRefusal},
        {"port -1", name, host, QStringLiteral("-1"), {}, {}, std::nullopt, portRefusal},
        {"port empty", name, host, QString(), {}, {}, std::nullopt, portRefusal},
        {"port space before", name, host, QStringLiteral(" 21"), {}, {}, std::nullopt, portRefusal},
        {"port space after", name, host, QStringLiteral("21 "), {}, {}, std::nullopt, portRefusal},
        {"port space inside", name, host, QStringLiteral("2 1"), {}, {}, std::nullopt, portRefusal},
        {"port letters", name, host, QStringLiteral("21a"), {}, {}, std::nullopt, portRefusal},
        {"port overflow", name, host, QStringLiteral("99999999999999999999"), {}, {}, std::nullopt,
            portRefusal},
        {"port Arabic-Indic digits", name, host, QString::fromUtf8("٢١"), {}, {}, std::nullopt,
            portRefusal},
        {"name of spaces", QStringLiteral("   "), host, QStringLiteral("21"), {}, {}, std::nullopt,
            nameRefusal},
        {"name of a line break", QStringLiteral("\n"), host, QStringLiteral("21"), {}, {},
            std::nullopt, nameRefusal},
        {"empty name", QString(), host, QStringLiteral("21"), {}, {}, std::nullopt, nameRefusal},
        {"host of spaces", name, QStringLiteral("  \t"), QStringLiteral("21"), {}, {}, std::nullopt,
            QStringLiteral("Enter the server's address.")},
        {"host with spaces inside", name, QStringLiteral("my host name"), QStringLiteral("21"), {},
            {}, std::nullopt, QStringLiteral("The address cannot contain spaces.")},
        {"host with a tab inside", name, QStringLiteral("ftp.\texample.org"), QStringLiteral("21"),
            {}, {}, std::nullopt, QStringLiteral("The address cannot contain spaces.")},
        {"name and host trimmed, user and password kept", QStringLiteral("  Example \n"),
            QStringLiteral(" ftp.example.org "), QStringLiteral("2121"), QStringLiteral(" me "),
            QStringLiteral(" pw "), makeSite(name, host, 2121, QStringLiteral(" me "))},
    };
    for (const EditorCase &c : cases) {
        SCOPED_TRACE(c.label);
        QWidget window;
        std::optional<Saved> saved;
        const Site start; // a new site: no colour, so gray is preselected
        auto *editor = new SiteEditorView(start, SiteEditorView::Mode::add, QString(), &window);
        QObject::connect(
            editor, &SiteEditorView::saveRequested, [&](const Site &site, const QString &password) {
                saved = Saved {site, password};
            });
        editor->open();
        field(*editor, "name")->setText(c.name);
        field(*editor, "host")->setText(c.host);
        field(*editor, "port")->setText(c.port);
        field(*editor, "username")->setText(c.username);
        field(*editor, "password")->setText(c.password);
        QPushButton *add = button(*editor, QStringLiteral("Add"));
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->isEnabled(), c.expected.has_value());
        // A disabled button says why, on screen and to a screen reader.
        auto *refusal = editor->findChild<QLabel *>(QStringLiteral("refusal"));
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->text(), c.refusal);
        EXPECT_EQ(
            QAccessible::queryAccessibleInterface(add)->text(QAccessible::Description), c.refusal);

        // Return confirms only while the button is enabled.
        QTest::keyClick(field(*editor, "name"), Qt::Key_Return);
        if (!c.expected) {
            EXPECT_FALSE(saved.has_value());
            EXPECT_TRUE(editor->isVisible());
            continue;
        }
        ASSERT_TRUE(saved.has_value());
        Site expected = *c.expected;
        expected.id = start.id;
        EXPECT_EQ(saved->site, expected);
        EXPECT_EQ(saved->password, c.password);
        EXPECT_FALSE(editor->isVisible());
    }
}

TEST(SiteEditorViewTest, NewSiteStartsWithPort21GraySelectedAndAddDisabled)
{
    QWidget window;
    auto *editor = new SiteEditorView(Site(), SiteEditorView::Mode::add, QString(), &window);
    EXPECT_EQ(editor->size(), QSize(420, 400));
    // Everything fits the fixed size, the plain-FTP warning included.
    auto *security = editor->findChild<QComboBox *>(QStringLiteral("security"));
    ASSERT_NE(security, nullptr);
    security->setCurrentIndex(2);
    EXPECT_LE(editor->layout()->minimumSize().height(), editor->height());
    security->setCurrentIndex(0);
    EXPECT_EQ(field(*editor, "port")->text(), QStringLiteral("21"));
    EXPECT_EQ(field(*editor, "password")->echoMode(), QLineEdit::Password);
    for (const char *name : {"name", "host", "username", "password"})
        EXPECT_TRUE(field(*editor, name)->text().isEmpty()) << name;
    ASSERT_NE(button(*editor, QStringLiteral("Add")), nullptr);
    EXPECT_FALSE(button(*editor, QStringLiteral("Add"))->isEnabled());
    EXPECT_EQ(button(*editor, QStringLiteral("Save")), nullptr);

    const QList<SwatchButton *> swatches = editor->findChildren<SwatchButton *>();
    QStringList tips;
    for (SwatchButton *swatch : swatches) {
        tips << swatch->toolTip();
        EXPECT_EQ(swatch->isChecked(), swatch->toolTip() == u"Gray")
            << swatch->toolTip().toStdString();
    }
    EXPECT_EQ(tips,
        (QStringList {QStringLiteral("Blue"), QStringLiteral("Gray"), QStringLiteral("Green"),
            QStringLiteral("Orange"), QStringLiteral("Purple"), QStringLiteral("Red"),
            QStringLiteral("White"), QStringLiteral("Yellow")}));
}

TEST(SiteEditorViewTest, EditKeepsIdAndSavesTheChosenOrDefaultColour)
{
    const struct
    {
        const char *label;
        std::optional<SiteColor> start;
        const char *click; // a swatch to click, or none
        SiteColor saved;
    } cases[] = {
        {"no colour becomes gray", std::nullopt, nullptr, SiteColor::gray},
        {"colour kept", SiteColor::purple, nullptr, SiteColor::purple},
        {"colour picked", SiteColor::purple, "swatch-yellow", SiteColor::yellow},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QWidget window;
        Site site = makeSite(
            QStringLiteral("Saved"), QStringLiteral("h"), 990, QStringLiteral("u"), c.start);
        std::optional<Saved> saved;
        auto *editor = new SiteEditorView(
            site, SiteEditorView::Mode::edit, QStringLiteral("stored"), &window);
        QObject::connect(
            editor, &SiteEditorView::saveRequested, [&](const Site &s, const QString &password) {
                saved = Saved {s, password};
            });
        editor->open();
        EXPECT_EQ(field(*editor, "password")->text(), QStringLiteral("stored"));
        EXPECT_EQ(field(*editor, "port")->text(), QStringLiteral("990"));
        if (c.click)
            QTest::mouseClick(
                editor->findChild<SwatchButton *>(QString::fromLatin1(c.click)), Qt::LeftButton);
        QPushButton *save = button(*editor, QStringLiteral("Save"));
        ASSERT_NE(save, nullptr);
        save->click();
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->site.id, site.id);
        EXPECT_EQ(saved->site.color, c.saved);
        EXPECT_EQ(saved->password, QStringLiteral("stored"));
    }
}

TEST(SiteEditorViewTest, CancelAndEscapeSaveNothing)
{
    for (const bool useEscape : {false, true}) {
        QWidget window;
        bool called = false;
        Site site = makeSite(QStringLiteral("n"), QStringLiteral("h"), 21, {});
        auto *editor = new SiteEditorView(site, SiteEditorView::Mode::edit, {}, &window);
        QObject::connect(editor, &SiteEditorView::saveRequested, [&] { called = true; });
        editor->open();
        if (useEscape)
            QTest::keyClick(field(*editor, "name"), Qt::Key_Escape);
        else
            button(*editor, QStringLiteral("Cancel"))->click();
        EXPECT_FALSE(called);
        EXPECT_FALSE(editor->isVisible());
    }
}

TEST(SiteEditorViewTest, TheSecurityChoiceTellsTheAccessibilityLayerOfAPlainConnection)
{
    const QString warning = QStringLiteral(
        "The password and every file travel unencrypted: anyone on the way can read them.");
    const struct
    {
        ConnectionSecurity opened;
        ConnectionSecurity chosen;
        QString description;
    } cases[] = {
        {ConnectionSecurity::plain, ConnectionSecurity::plain, warning},
        {ConnectionSecurity::requireTLS, ConnectionSecurity::plain, warning},
        {ConnectionSecurity::plain, ConnectionSecurity::requireTLS, QString()},
        {ConnectionSecurity::plain, ConnectionSecurity::implicitTLS, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.opened) * 10 + int(c.chosen));
        QWidget window;
        Site site = makeSite(QStringLiteral("n"), QStringLiteral("h"), 21, {});
        site.security = c.opened;
        auto *editor = new SiteEditorView(site, SiteEditorView::Mode::edit, {}, &window);
        window.show();
        editor->show();
        auto *security = editor->findChild<QComboBox *>(QStringLiteral("security"));
        ASSERT_NE(security, nullptr);
        security->setCurrentIndex(security->findData(int(c.chosen)));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(security);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(
            accessible->text(QAccessible::Description).toStdString(), c.description.toStdString());
    }
}

} // namespace
