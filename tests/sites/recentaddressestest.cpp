/*
 * Remembers a dozen made-up servers, then checks which come back, in what order and with which
 * fields, and searches the settings files on disk for passwords. Each address is built from a
 * number alone, so the original can be rebuilt from a host name read back. The settings path must
 * point into the temporary folder before the first RecentAddresses call.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "sites/recentaddresses.h"

using namespace Orvanta;

namespace {

ServerAddress addressOf(int i)
{
    ServerAddress address;
    address.host = QStringLiteral("host%1.example").arg(i);
    address.port = 2100 + i;
    address.username = QStringLiteral("user%1").arg(i);
    address.password = QStringLiteral("secret-%1").arg(i);
    address.path = QStringLiteral("/pub");
    // Multiples of three are plain, so the kept entries cover both modes: 3, 6 and 9 against the
    // rest.
    address.security = i % 3 == 0 ? ConnectionSecurity::plain : ConnectionSecurity::requireTLS;
    return address;
}

QStringList hostsOf(const QList<ServerAddress> &addresses)
{
    QStringList hosts;
    for (const ServerAddress &address : addresses)
        hosts.append(address.host);
    return hosts;
}

TEST(RecentAddressesTest, KeepsTheLastTenNewestFirstAndNeverAPassword)
{
    QTemporaryDir settingsHome;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.path());
    EXPECT_TRUE(RecentAddresses::list().isEmpty());

    for (int i = 0; i < 12; ++i)
        RecentAddresses::remember(addressOf(i));
    QStringList expected;
    // Of 0 to 11, the oldest two, 0 and 1, have dropped out.
    for (int i = 11; i >= 2; --i)
        expected.append(QStringLiteral("host%1.example").arg(i));
    EXPECT_EQ(hostsOf(RecentAddresses::list()), expected);

    // Connecting again to one moves it to the top, once.
    RecentAddresses::remember(addressOf(5));
    const QList<ServerAddress> kept = RecentAddresses::list();
    ASSERT_EQ(kept.size(), 10);
    EXPECT_EQ(kept.first().host, QStringLiteral("host5.example"));
    EXPECT_EQ(hostsOf(kept).count(QStringLiteral("host5.example")), 1);
    for (const ServerAddress &address : kept) {
        // Skips the four letters of "host" and stops at the dot: "host11.example" gives 11.
        const ServerAddress original = addressOf(address.host.mid(4).split(u'.').first().toInt());
        EXPECT_EQ(address.port, original.port);
        EXPECT_EQ(address.username, original.username);
        EXPECT_EQ(address.security, original.security) << address.host.toStdString();
        EXPECT_EQ(address.password, std::nullopt);
        // The "/pub" passed in is not kept.
        EXPECT_EQ(address.path, QStringLiteral("/"));
    }

    QDirIterator files(settingsHome.path(), QDir::Files, QDirIterator::Subdirectories);
    // With no file written, the loop below would pass without checking anything.
    ASSERT_TRUE(files.hasNext());
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("secret")) << file.fileName().toStdString();
    }
}

} // namespace
