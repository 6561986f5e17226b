#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sites/keychainstore.h"
#include "sites/sitestore.h"
#include "support/environmentoverride.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

// These tests talk to a real Secret Service: run them through scripts/run-tests.sh, which
// starts a private D-Bus session with an unlocked keyring.

namespace {

QString account(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

/// Runs secret-tool with @p arguments and @p input on stdin; returns its stdout.
QByteArray secretTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(u"secret-tool"_s, arguments);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "secret-tool (libsecret-tools) is needed";
        return {};
    }
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

/// How many items carry exactly these attributes, as the Secret Service sees it.
qsizetype itemCount(const QString &user, const QString &server)
{
    const QByteArray listing = secretTool(
        {u"search"_s, u"--all"_s, u"--unlock"_s, u"user"_s, user, u"server"_s, server});
    return listing.count("\nsecret = ") + (listing.startsWith("secret = ") ? 1 : 0);
}

void storeForeignItem(
    const QString &user, const QString &server, const QString &type, const QByteArray &secret)
{
    secretTool(
        {u"store"_s, u"--label=foreign"_s, u"user"_s, user, u"server"_s, server, u"type"_s, type},
        secret);
    ASSERT_EQ(itemCount(user, server), 1) << "the test could not plant its item";
}

/// Waits for the keyring daemon the runner started to own the Secret Service name. A call
/// made before that has D-Bus start a second daemon of its own, without the unlocked
/// keyring, and every test would fail for the wrong reason.
bool secretServiceIsUp()
{
    const QString name = u"org.freedesktop.secrets"_s;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusServiceWatcher watcher(name, bus, QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
    return bus.interface()->isServiceRegistered(name) || registered.wait(60000);
}

class KeychainStoreTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_serviceIsUp = secretServiceIsUp(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_serviceIsUp) << "no Secret Service on the session bus";
        // Prove that the service stores and finds before blaming the store.
        storeForeignItem(u"probe"_s, u"OrvantaTestProbe"_s, u"plaintext"_s, "probe");
        secretTool({u"clear"_s, u"user"_s, u"probe"_s, u"server"_s, u"OrvantaTestProbe"_s});
    }
    void TearDown() override
    {
        for (const QUuid &id : {m_first, m_second}) {
            for (const QString &user : {account(id), account(id).toLower()}) {
                secretTool({u"clear"_s, u"user"_s, user, u"server"_s, u"Orvanta"_s});
                secretTool({u"clear"_s, u"user"_s, user, u"server"_s, u"OtherService"_s});
            }
        }
    }

    static inline bool s_serviceIsUp = false;
    KeychainStore m_store;
    const QUuid m_first = QUuid::createUuid();
    const QUuid m_second = QUuid::createUuid();
};

TEST_F(KeychainStoreTest, StoresUnderTheUpperCaseIdAndReadsNonAsciiBack)
{
    const QString password = u"pä$$ wörd ✓ 🔑 \u00A0 \uFEFF end"_s;
    EXPECT_TRUE(m_store.isAvailable());
    EXPECT_TRUE(m_store.setPassword(password, m_first));
    EXPECT_EQ(m_store.password(m_first), password);
    EXPECT_EQ(itemCount(account(m_first), u"Orvanta"_s), 1);
    // What the desktop's password manager and every other reader see is the password itself.
    EXPECT_EQ(secretTool({u"lookup"_s, u"user"_s, account(m_first), u"server"_s, u"Orvanta"_s})
                  .toStdString(),
        password.toStdString());
    EXPECT_EQ(itemCount(account(m_first).toLower(), u"Orvanta"_s), 0);

    const QString leadingBom = u"\uFEFFsecret"_s;
    m_store.setPassword(leadingBom, m_first);
    EXPECT_EQ(m_store.password(m_first), leadingBom);
}

TEST_F(KeychainStoreTest, ASecondSetReplacesTheFirstInOneItem)
{
    m_store.setPassword(u"first"_s, m_first);
    m_store.setPassword(u"second"_s, m_first);
    EXPECT_EQ(m_store.password(m_first), u"second"_s);
    EXPECT_EQ(itemCount(account(m_first), u"Orvanta"_s), 1);
}

TEST_F(KeychainStoreTest, AnEmptyPasswordAndDeleteBothRemoveTheItem)
{
    m_store.setPassword(u"secret"_s, m_first);
    m_store.setPassword(QString(), m_first);
    EXPECT_EQ(m_store.password(m_first), std::nullopt);
    EXPECT_EQ(itemCount(account(m_first), u"Orvanta"_s), 0);

    m_store.setPassword(u"secret"_s, m_first);
    m_store.deletePassword(m_first);
    EXPECT_EQ(m_store.password(m_first), std::nullopt);
    EXPECT_EQ(itemCount(account(m_first), u"Orvanta"_s), 0);

    // Nothing to delete: no effect, nothing reported.
    m_store.deletePassword(m_first);
    m_store.setPassword(QString(), m_first);
    EXPECT_EQ(m_store.password(m_first), std::nullopt);
}

TEST_F(KeychainStoreTest, OtherAccountsAndServicesAreNeverTouched)
{
    storeForeignItem(account(m_first), u"OtherService"_s, u"plaintext"_s, "other service");
    storeForeignItem(account(m_first).toLower(), u"Orvanta"_s, u"plaintext"_s, "lower case");
    m_store.setPassword(u"second site"_s, m_second);

    EXPECT_EQ(m_store.password(m_first), std::nullopt) << "neither foreign item is ours";
    m_store.setPassword(u"mine"_s, m_first);
    m_store.setPassword(u"mine again"_s, m_first);
    m_store.deletePassword(m_first);

    EXPECT_EQ(m_store.password(m_second), u"second site"_s);
    EXPECT_EQ(
        secretTool({u"lookup"_s, u"user"_s, account(m_first), u"server"_s, u"OtherService"_s}),
        "other service");
    EXPECT_EQ(
        secretTool({u"lookup"_s, u"user"_s, account(m_first).toLower(), u"server"_s, u"Orvanta"_s}),
        "lower case");
}

TEST_F(KeychainStoreTest, BytesThatAreNotUtf8ReadAsNothing)
{
    // Planted the way the keychain library keeps binary data: base64 text, type "base64".
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"a stray byte", "ok\xff"},
        {"a truncated sequence at the end", "ok\xc3"},
        {"an overlong form", "\xc0\xaf"},
        {"a surrogate", "\xed\xa0\x80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        storeForeignItem(account(m_first), u"Orvanta"_s, u"base64"_s, c.bytes.toBase64());
        EXPECT_EQ(m_store.password(m_first), std::nullopt);
        secretTool({u"clear"_s, u"user"_s, account(m_first), u"server"_s, u"Orvanta"_s});
    }
    // The same way of planting gives a valid password back, so the cases above are fair.
    storeForeignItem(
        account(m_first), u"Orvanta"_s, u"base64"_s, QByteArray("ok\xc3\xa9").toBase64());
    EXPECT_EQ(m_store.password(m_first), u"oké"_s);
}

// Items written as base64 (how earlier versions stored the password) and items that
// another program wrote as plain text both read as the password.
TEST_F(KeychainStoreTest, ItemsWrittenTheOldWayOrAsPlainTextReadBack)
{
    const QString password = u"oké ✓"_s;
    storeForeignItem(account(m_first), u"Orvanta"_s, u"base64"_s, password.toUtf8().toBase64());
    EXPECT_EQ(m_store.password(m_first), password);

    // Saving again replaces the old item with one that holds the bytes themselves.
    m_store.setPassword(password, m_first);
    EXPECT_EQ(itemCount(account(m_first), u"Orvanta"_s), 1);
    EXPECT_EQ(secretTool({u"lookup"_s, u"user"_s, account(m_first), u"server"_s, u"Orvanta"_s})
                  .toStdString(),
        password.toStdString());
    EXPECT_EQ(m_store.password(m_first), password);

    storeForeignItem(account(m_second), u"Orvanta"_s, u"plaintext"_s, password.toUtf8());
    EXPECT_EQ(m_store.password(m_second), password);
}

TEST_F(KeychainStoreTest, SiteStorePasswordsGoToTheSecretService)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const Orvanta::Testing::EnvironmentOverride dataHome("XDG_DATA_HOME", data.path());
    Site site;
    site.id = m_first;
    {
        SiteStore store(m_store);
        store.add(site, u"through the store"_s);
        EXPECT_EQ(store.password(site), u"through the store"_s);
    }
    QFile file(data.path() + u"/Orvanta/sites.json"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("through the store")) << "never in the site file";

    SiteStore store(m_store);
    EXPECT_EQ(store.password(site), u"through the store"_s);
    store.remove(site);
    EXPECT_EQ(itemCount(account(m_first), u"Orvanta"_s), 0);
}

} // namespace
