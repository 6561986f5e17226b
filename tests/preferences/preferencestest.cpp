/*
 * Checks that Preferences starts from its defaults, keeps each change for the next object that
 * reads the store, notifies only on real changes and survives values that make no sense. Every
 * test gets its own temporary directory as the settings location, so nothing leaks from one test
 * to the next. One test works through the setters alone, the other also writes bad text straight
 * into the store behind the class.
 */
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "preferences/preferences.h"

using namespace Orvanta;

namespace {

class PreferencesTest : public testing::Test
{
protected:
    // QSettings::setPath works for the whole process and affects only QSettings objects created
    // afterwards, so it has to run before a test builds its first Preferences. The member m_dir
    // already exists when this body runs.
    PreferencesTest()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }

    // Opens the store that Preferences itself uses. The two names must stay equal to the ones used
    // there, or the edits made through it would go unnoticed.
    static QSettings stored()
    {
        return QSettings(QStringLiteral("Orvanta"), QStringLiteral("Orvanta"));
    }

    QTemporaryDir m_dir;
};

TEST_F(PreferencesTest, DefaultsUntilSetAndEveryChangeKeptForTheNextRun)
{
    {
        Preferences fresh;
        EXPECT_EQ(fresh.transfersAtOnce(), 4);
        EXPECT_EQ(fresh.downloadLimit(), 0);
        EXPECT_EQ(fresh.uploadLimit(), 0);
        EXPECT_EQ(fresh.newSiteSecurity(), ConnectionSecurity::requireTLS);
        EXPECT_EQ(fresh.existingFiles(), Preferences::ExistingFiles::ask);
        EXPECT_TRUE(fresh.keepsModificationTimes());

        QSignalSpy atOnce(&fresh, &Preferences::transfersAtOnceChanged);
        QSignalSpy limits(&fresh, &Preferences::speedLimitsChanged);
        // 7 differs from the default of 4, so reading it back later proves that it was stored.
        fresh.setTransfersAtOnce(7);
        fresh.setTransfersAtOnce(7);
        fresh.setDownloadLimit(10 * 1024 * 1024);
        fresh.setUploadLimit(512 * 1024);
        fresh.setUploadLimit(512 * 1024);
        fresh.setNewSiteSecurity(ConnectionSecurity::implicitTLS);
        fresh.setExistingFiles(Preferences::ExistingFiles::resume);
        QSignalSpy keeps(&fresh, &Preferences::keepsModificationTimesChanged);
        fresh.setKeepsModificationTimes(false);
        fresh.setKeepsModificationTimes(false);
        // An equal value notifies nobody.
        EXPECT_EQ(keeps.count(), 1);
        EXPECT_EQ(atOnce.count(), 1);
        // Both limits share one signal: one emission for the download limit, one for the upload
        // limit, and none for the repeated 512 * 1024.
        EXPECT_EQ(limits.count(), 2);
    }
    // The first object is gone by now, so these values can come only from the store.
    Preferences again;
    EXPECT_EQ(again.transfersAtOnce(), 7);
    EXPECT_EQ(again.downloadLimit(), 10 * 1024 * 1024);
    EXPECT_EQ(again.uploadLimit(), 512 * 1024);
    EXPECT_EQ(again.newSiteSecurity(), ConnectionSecurity::implicitTLS);
    EXPECT_EQ(again.existingFiles(), Preferences::ExistingFiles::resume);
    EXPECT_FALSE(again.keepsModificationTimes());
}

TEST_F(PreferencesTest, ValuesOutOfRangeOrEditedIntoNonsenseGiveWayToTheDefaultsOrTheBounds)
{
    Preferences preferences;
    preferences.setTransfersAtOnce(0);
    EXPECT_EQ(preferences.transfersAtOnce(), 1);
    preferences.setTransfersAtOnce(50);
    EXPECT_EQ(preferences.transfersAtOnce(), 10);
    preferences.setDownloadLimit(-5);
    EXPECT_EQ(preferences.downloadLimit(), 0);

    // Text that is not a number falls back to the default instead of a bound: "many" gives 4,
    // although the setter above left 10.
    QSettings edited = stored();
    edited.setValue(QStringLiteral("Preferences/transfersAtOnce"), QStringLiteral("many"));
    edited.setValue(QStringLiteral("Preferences/downloadLimit"), QStringLiteral("-3"));
    edited.setValue(QStringLiteral("Preferences/uploadLimit"), QStringLiteral("fast"));
    edited.setValue(QStringLiteral("Preferences/newSiteSecurity"), QStringLiteral("none"));
    edited.setValue(QStringLiteral("Preferences/existingFiles"), QStringLiteral("delete"));
    edited.setValue(QStringLiteral("Preferences/keepModificationTimes"), QStringLiteral("0"));
    edited.sync();
    const Preferences reread;
    EXPECT_EQ(reread.transfersAtOnce(), 4);
    EXPECT_EQ(reread.downloadLimit(), 0);
    EXPECT_EQ(reread.uploadLimit(), 0);
    EXPECT_EQ(reread.newSiteSecurity(), ConnectionSecurity::requireTLS);
    EXPECT_EQ(reread.existingFiles(), Preferences::ExistingFiles::ask);
    // A stored "0" does not switch this off; the default of true is expected.
    EXPECT_TRUE(reread.keepsModificationTimes());
}

} // namespace
