#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sites/keychainstore.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

// Registered with a session bus address that leads nowhere: no Secret Service at all.

namespace {

TEST(KeychainStoreWithoutServiceTest, StoresNothingAnywhereAndFindsNothingSilently)
{
    ASSERT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/nonexistent");
    // Where a plain-text fallback would put its settings file.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + u"/config"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + u"/data"_s));

    KeychainStore store;
    const QUuid id = QUuid::createUuid();
    EXPECT_NO_THROW({
        // It says so, so that the caller never loses a password unsaid.
        EXPECT_FALSE(store.isAvailable());
        EXPECT_FALSE(store.setPassword(u"secret"_s, id));
        EXPECT_EQ(store.password(id), std::nullopt);
        EXPECT_FALSE(store.setPassword(u"again"_s, id));
        store.deletePassword(id);
        store.setPassword(QString(), id);
        EXPECT_EQ(store.password(id), std::nullopt);
    });
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "nothing may be written in place of the keyring";
}

} // namespace
