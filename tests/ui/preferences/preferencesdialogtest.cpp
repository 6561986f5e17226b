/*
 * Walks through the preferences dialog in one long test, from opening it with the keyboard to
 * reading the stored values back. Each step changes a control and then asks the preferences or the
 * transfer manager, without pressing any confirming button, so a choice has to take effect at
 * once. The steps build on each other: the final checks expect the values set along the way.
 * Controls are found by object name, which makes those names part of what the dialog must keep.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "preferences/preferences.h"
#include "support/memorysecretstore.h"
#include "transfers/transfermanager.h"
#include "ui/preferences/preferencesdialog.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/orvantaapp.h"
#include "ui/sites/siteeditorview.h"
#include "ui/uitesthelpers.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// Returns the first visible child of the given type, or null. Hidden ones are skipped, as a closed
// dialog may still exist as a child of the window.
template<typename Widget> Widget *openOver(QWidget *window)
{
    for (Widget *candidate : window->findChildren<Widget *>())
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

template<typename Widget> Widget *named(QWidget *parent, const char *name)
{
    return parent->findChild<Widget *>(QString::fromLatin1(name));
}

// The app comes last because it is built from the secret store and the dialog provider; members
// are destroyed in reverse order, so it also goes before them.
class PreferencesDialogTest : public testing::Test
{
protected:
    TemporaryDataHome m_dataHome;
    TemporarySettings m_settings;
    MemorySecretStore m_secrets;
    FakeDialogProvider m_dialogs;
    OrvantaApp m_app {m_secrets, m_dialogs};
};

TEST_F(PreferencesDialogTest, OpenedWithCtrlCommaEachChoiceHoldsAtOnceAndIsKept)
{
    MainWindow *window = m_app.newWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // The shortcut only works in an active window, so the key press has to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    auto *dialog = openOver<PreferencesDialog>(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(m_app.transferManager().transfersAtOnce(), 4);

    auto *atOnce = named<QSpinBox>(dialog, "transfersAtOnce");
    ASSERT_NE(atOnce, nullptr);
    EXPECT_EQ(atOnce->value(), 4);
    EXPECT_EQ(atOnce->accessibleName(), QStringLiteral("Transfers at once"));
    atOnce->setValue(2);
    EXPECT_EQ(m_app.transferManager().transfersAtOnce(), 2);

    // A limit is off until its box is ticked; the kilobytes then count.
    auto *limitOn = named<QCheckBox>(dialog, "downloadLimitOn");
    auto *limit = named<QSpinBox>(dialog, "downloadLimit");
    ASSERT_NE(limitOn, nullptr);
    ASSERT_NE(limit, nullptr);
    EXPECT_FALSE(limitOn->isChecked());
    EXPECT_FALSE(limit->isEnabled());
    limitOn->click();
    limit->setValue(10240);
    // The box counts kilobytes and the preference bytes: 10240 becomes 10,485,760. The upload
    // limit stays 0, which means no limit, as its box was not ticked.
    EXPECT_EQ(m_app.preferences().downloadLimit(), 10240 * 1024);
    EXPECT_EQ(m_app.preferences().uploadLimit(), 0);

    auto *existing = named<QComboBox>(dialog, "existingFiles");
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->currentText(), QStringLiteral("Ask"));
    // Chosen by its visible text, so rewording the entry breaks this step: findText() would return
    // -1 and clear the selection.
    existing->setCurrentIndex(existing->findText(QStringLiteral("Resume where possible")));
    EXPECT_EQ(m_app.preferences().existingFiles(), Preferences::ExistingFiles::resume);

    auto *keepTimes = named<QCheckBox>(dialog, "keepModificationTimes");
    ASSERT_NE(keepTimes, nullptr);
    EXPECT_TRUE(keepTimes->isChecked());
    EXPECT_TRUE(m_app.transferManager().keepsModificationTimes());
    keepTimes->click();
    EXPECT_FALSE(m_app.transferManager().keepsModificationTimes());

    // New sites start with the chosen security; plain FTP is said to be unencrypted.
    auto *security = named<QComboBox>(dialog, "newSiteSecurity");
    auto *warning = named<QLabel>(dialog, "plainWarning");
    ASSERT_NE(security, nullptr);
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->isVisible());
    // The entries carry the enum value as an int, so they are found by data, whatever their order
    // or wording.
    security->setCurrentIndex(security->findData(int(ConnectionSecurity::plain)));
    EXPECT_TRUE(warning->isVisible());
    security->setCurrentIndex(security->findData(int(ConnectionSecurity::implicitTLS)));
    // The editor is opened only after the choice, so it must pick up the new default without a
    // restart.
    window->showNewSiteSheet();
    auto *editor = openOver<SiteEditorView>(window);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(named<QComboBox>(editor, "security")->currentData().toInt(),
        int(ConnectionSecurity::implicitTLS));
    editor->close();

    // Asked again, the window brings the same dialog forward; a later run reads it all back.
    window->showPreferences();
    EXPECT_EQ(window->findChildren<PreferencesDialog *>().size(), 1);
    // A fresh object has none of the values the app holds in memory, so what it returns must come
    // from the stored settings.
    const Preferences reread;
    EXPECT_EQ(reread.transfersAtOnce(), 2);
    EXPECT_EQ(reread.downloadLimit(), 10240 * 1024);
    EXPECT_EQ(reread.existingFiles(), Preferences::ExistingFiles::resume);
    EXPECT_FALSE(reread.keepsModificationTimes());
    EXPECT_EQ(reread.newSiteSecurity(), ConnectionSecurity::implicitTLS);
}

} // namespace
