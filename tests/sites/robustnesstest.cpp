// The site store against a hostile home directory: it never crashes, and what the user had
// on disk is still there afterwards.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "sites/sitestore.h"
#include "support/environmentoverride.h"
#include "support/memorysecretstore.h"
#include "support/testfiles.h"

namespace {

using Orvanta::Site;
using Orvanta::SiteStore;
using Orvanta::Testing::readFile;
using Orvanta::Testing::writeFile;

class SiteStoreRobustness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_dataHome.set(m_home.path());
    }

    static Site site(const QString &name)
    {
        Site site;
        site.name = name;
        site.host = QStringLiteral("ftp.example.org");
        return site;
    }

    QTemporaryDir m_home;
    Orvanta::Testing::EnvironmentOverride m_dataHome {"XDG_DATA_HOME"};
    Orvanta::MemorySecretStore m_secrets;
};

// A file named like the store's folder: nothing can be created or saved, but the store
// works in memory, passwords still reach the secret store, and the file stays as it was.
TEST_F(SiteStoreRobustness, FolderBlockedByAFile)
{
    const QString blocker = m_home.filePath(QStringLiteral("Orvanta"));
    const QByteArray userBytes("a file of the user's that happens to carry this name");
    ASSERT_TRUE(writeFile(blocker, userBytes));

    SiteStore store(m_secrets);
    EXPECT_TRUE(store.sites().isEmpty());
    const Site first = site(QStringLiteral("First"));
    store.add(first, QStringLiteral("secret"));
    store.add(site(QStringLiteral("Second")), QString());
    store.remove(first);

    ASSERT_EQ(store.sites().size(), 1);
    EXPECT_EQ(store.sites().first().name, QStringLiteral("Second"));
    EXPECT_FALSE(store.password(first));
    EXPECT_EQ(readFile(blocker), userBytes);
    EXPECT_EQ(QDir(m_home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("Orvanta")});
}

// Files no decoder should choke on: each loads as no sites and is kept byte for byte.
TEST_F(SiteStoreRobustness, HostileFilesLoadEmptyAndAreKept)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    QByteArray validPrefix = R"([{"host": "h", "id": "8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53", )"
                             R"("name": "n", "port": 21, "username": "u"}, )";
    const QList<Case> cases = {
        {"nested a million deep", QByteArray(1000000, '[') + QByteArray(1000000, ']')},
        {"invalid UTF-8 in a name",
            R"([{"host": "h", "id": "8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53", "name": ")"
            "\xff\xfe\xc0\x80"
            R"(", "port": 21, "username": "u"}])"},
        {"cut off halfway", validPrefix},
        {"port beyond 64 bits",
            R"([{"host": "h", "id": "8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53", "name": "n", )"
            R"("port": 1e400, "username": "u"}])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = m_home.filePath(QString::fromLatin1(c.what));
        m_dataHome.set(folder);
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/Orvanta/sites.json"), c.bytes));

        SiteStore store(m_secrets);
        EXPECT_TRUE(store.sites().isEmpty());
        store.add(site(QStringLiteral("New")), QString());

        const QDir directory(folder + QStringLiteral("/Orvanta"));
        const QStringList kept
            = directory.entryList({QStringLiteral("sites.json.*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(directory.filePath(kept.first())), c.bytes);
    }
}

} // namespace
