#include <csignal>
#include <sys/resource.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "examplesitefile.h"
#include "sites/sitefile.h"
#include "sites/sitestore.h"
#include "support/environmentoverride.h"
#include "support/memorysecretstore.h"
#include "support/testfiles.h"

using namespace Orvanta;
using Orvanta::Testing::exampleSiteFile;
using namespace Qt::StringLiterals;
using Operation = MemorySecretStore::Operation;

namespace {

const QRegularExpression asideName(uR"(^sites\.json\.unreadable-(\d{8}T\d{6}Z)$)"_s);

/// Points the user's data directory at a fresh temporary directory for each test.
class SiteStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        useDataDirectory(m_home.path() + u"/data"_s);
    }
    void useDataDirectory(const QString &path)
    {
        m_dataDirectory = path;
        m_dataHome.set(path);
    }
    QString siteDirectory() const { return m_dataDirectory + u"/Orvanta"_s; }
    QString siteFile() const { return siteDirectory() + u"/sites.json"_s; }

    void writeSiteFile(const QByteArray &bytes) const
    {
        ASSERT_TRUE(Testing::writeFile(siteFile(), bytes));
    }
    QByteArray readSiteFile() const { return Testing::readFile(siteFile()); }
    QList<Site> sitesOnDisk() const
    {
        return decodeSiteFile(readSiteFile()).value_or(QList<Site>());
    }
    QStringList directoryEntries() const
    {
        return QDir(siteDirectory())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir m_home;
    Testing::EnvironmentOverride m_dataHome {"XDG_DATA_HOME"};
    QString m_dataDirectory;
    MemorySecretStore m_secrets;
};

Site makeSite(const QString &name, std::optional<SiteColor> color = std::nullopt)
{
    Site site;
    site.name = name;
    site.host = name + u".example"_s;
    site.username = u"user"_s;
    site.color = color;
    return site;
}

TEST_F(SiteStoreTest, WithoutAFileStartsEmptyAndTheFirstAddCreatesIt)
{
    SiteStore store(m_secrets);
    EXPECT_TRUE(QFileInfo(siteDirectory()).isDir()) << "the directory is made on construction";
    EXPECT_TRUE(store.sites().isEmpty());
    EXPECT_EQ(store.saveLocation(), siteFile());
    EXPECT_FALSE(QFile::exists(siteFile())) << "construction writes nothing";

    const Site site = makeSite(u"Build"_s, SiteColor::blue);
    store.add(site, u"pw"_s);
    EXPECT_EQ(store.sites(), QList<Site> {site});
    EXPECT_EQ(sitesOnDisk(), QList<Site> {site});
    EXPECT_EQ(directoryEntries(), QStringList {u"sites.json"_s});
}

TEST_F(SiteStoreTest, LoadsTheDocumentedExampleAndWritesItBackInTheSameOrder)
{
    writeSiteFile(exampleSiteFile);
    SiteStore store(m_secrets);
    ASSERT_EQ(store.sites().size(), 2);
    EXPECT_EQ(store.sites()[0].name, u"Build server"_s);
    EXPECT_EQ(store.sites()[1].color, std::nullopt);
    EXPECT_EQ(readSiteFile(), exampleSiteFile) << "loading leaves the file alone";

    const Site added = makeSite(u"Third"_s);
    store.add(added, QString());
    const QByteArray written = readSiteFile();
    EXPECT_EQ(sitesOnDisk(), store.sites());
    EXPECT_EQ(sitesOnDisk().last(), added);
    // Keys of the second site in order, no "color" member for it.
    const qsizetype second = written.indexOf("\"1F0A6C9B-73E2-4B58-A1D4-0C8E5B2F9A16\"");
    const qsizetype secondObject = written.lastIndexOf('{', second);
    const QByteArray object
        = written.mid(secondObject, written.indexOf('}', second) - secondObject);
    QList<qsizetype> keyPositions;
    for (const char *key : {"\"host\"", "\"id\"", "\"name\"", "\"port\"", "\"username\""})
        keyPositions.append(object.indexOf(key));
    EXPECT_FALSE(keyPositions.contains(-1)) << object.toStdString();
    EXPECT_TRUE(std::is_sorted(keyPositions.begin(), keyPositions.end())) << object.toStdString();
    EXPECT_FALSE(object.contains("color")) << object.toStdString();
    EXPECT_EQ(directoryEntries(), QStringList {u"sites.json"_s})
        << "a readable file is not set aside";
}

TEST_F(SiteStoreTest, AnUnreadableFileLoadsEmptyAndIsSetAsideAtTheFirstSave)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"missing username", R"([{"host": "h", "id": "8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53",
                                 "name": "n", "port": 21}])"},
        {"upper-case colour", R"([{"color": "BLUE", "host": "h", "name": "n", "port": 21,
                                  "id": "8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53", "username": ""}])"},
        {"port as a string", R"([{"host": "h", "name": "n", "port": "21", "username": "",
                                 "id": "8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53"}])"},
        {"not an array", R"({"host": "h"})"},
        {"not JSON at all", "\x00\x01 binary"},
        {"empty", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useDataDirectory(m_home.path() + u"/"_s + QString::fromLatin1(c.what));
        writeSiteFile(c.bytes);

        SiteStore store(m_secrets);
        QSignalSpy changes(&store, &SiteStore::sitesChanged);
        EXPECT_TRUE(store.sites().isEmpty());
        EXPECT_EQ(readSiteFile(), c.bytes) << "nothing happens to the file before a save";

        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Site site = makeSite(u"New"_s);
        store.add(site, QString());
        const QDateTime after = QDateTime::currentDateTimeUtc();
        EXPECT_EQ(changes.count(), 1);

        const QStringList entries = directoryEntries();
        ASSERT_EQ(entries.size(), 2) << entries.join(u' ').toStdString();
        ASSERT_EQ(entries[0], u"sites.json"_s);
        const QRegularExpressionMatch match = asideName.match(entries[1]);
        ASSERT_TRUE(match.hasMatch()) << entries[1].toStdString();
        QDateTime stamp = QDateTime::fromString(match.captured(1), u"yyyyMMdd'T'HHmmss'Z'"_s);
        stamp.setTimeSpec(Qt::UTC);
        EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
        EXPECT_LE(stamp, after);
        EXPECT_EQ(Testing::readFile(siteDirectory() + u"/"_s + entries[1]), c.bytes);
        EXPECT_EQ(sitesOnDisk(), QList<Site> {site});

        // Only the first save of the run sets the old file aside.
        store.remove(site);
        EXPECT_EQ(directoryEntries().size(), 2);
        EXPECT_EQ(readSiteFile().trimmed(), "[\n]");
    }
}

TEST_F(SiteStoreTest, ADirectoryWhereTheFileBelongsIsSetAsideWhole)
{
    QDir().mkpath(siteFile() + u"/inside"_s);
    SiteStore store(m_secrets);
    EXPECT_TRUE(store.sites().isEmpty());
    const Site site = makeSite(u"New"_s);
    store.add(site, QString());

    const QStringList entries = directoryEntries();
    ASSERT_EQ(entries.size(), 2) << entries.join(u' ').toStdString();
    EXPECT_TRUE(asideName.match(entries[1]).hasMatch()) << entries[1].toStdString();
    EXPECT_TRUE(QFileInfo(siteDirectory() + u"/"_s + entries[1] + u"/inside"_s).isDir());
    EXPECT_EQ(sitesOnDisk(), QList<Site> {site});
}

TEST_F(SiteStoreTest, WhenTheFileCannotBeSetAsideNothingIsWrittenThatRun)
{
    // A path where "sites.json" and a save's temporary file fit within PATH_MAX but the
    // longer set-aside name does not, so the rename fails with ENAMETOOLONG.
    const qsizetype fileLength = PATH_MAX - 1 - 12; // room for QSaveFile's ".XXXXXX" suffix
    QString directory = m_home.path();
    const qsizetype wanted = fileLength - qsizetype(QStringLiteral("/Orvanta/sites.json").size());
    while (directory.size() < wanted)
        directory
            += u"/"_s + QString(std::min<qsizetype>(200, wanted - directory.size() - 1), u'd');
    ASSERT_EQ(directory.size(), wanted);
    useDataDirectory(directory);
    ASSERT_EQ(siteFile().size(), fileLength);
    ASSERT_GE(siteFile().size() + qsizetype(strlen(".unreadable-20260101T000000Z")), PATH_MAX);

    {
        // Writing itself works at this path.
        SiteStore store(m_secrets);
        store.add(makeSite(u"Written"_s), QString());
        ASSERT_EQ(sitesOnDisk().size(), 1);
    }

    const QByteArray unreadable = R"([{"color": "teal"}])";
    writeSiteFile(unreadable);
    SiteStore store(m_secrets);
    QSignalSpy changes(&store, &SiteStore::sitesChanged);
    const Site site = makeSite(u"Kept in memory"_s);
    store.add(site, u"pw"_s);
    store.update(site, u"pw2"_s);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(store.sites(), QList<Site> {site});
    EXPECT_EQ(m_secrets.passwords().value(site.id), u"pw2"_s);
    EXPECT_EQ(readSiteFile(), unreadable);
    EXPECT_EQ(directoryEntries(), QStringList {u"sites.json"_s});
}

TEST_F(SiteStoreTest, AddAppendsInOrderAndStoresOrClearsThePassword)
{
    SiteStore store(m_secrets);
    QSignalSpy changes(&store, &SiteStore::sitesChanged);
    const Site first = makeSite(u"First"_s);
    const Site second = makeSite(u"Second"_s);
    store.add(first, u"pässword"_s);
    store.add(second, QString());
    // The same id again is appended too: nothing checks for it.
    store.add(first, u"again"_s);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(store.sites(), (QList<Site> {first, second, first}));
    EXPECT_EQ(sitesOnDisk(), store.sites());
    const QList<MemorySecretStore::Call> expected = {
        {Operation::write, first.id, u"pässword"_s},
        {Operation::write, second.id, QString()},
        {Operation::write, first.id, u"again"_s},
    };
    EXPECT_EQ(m_secrets.calls(), expected);
    EXPECT_EQ(store.password(second), std::nullopt);
    EXPECT_EQ(store.password(first), u"again"_s);
}

TEST_F(SiteStoreTest, UpdateReplacesTheFirstMatchInPlaceAndSetsThePassword)
{
    SiteStore store(m_secrets);
    const Site a = makeSite(u"A"_s);
    const Site b = makeSite(u"B"_s);
    const Site c = makeSite(u"C"_s);
    for (const Site &site : {a, b, c, b})
        store.add(site, u"old"_s);
    m_secrets.clearCalls();
    QSignalSpy changes(&store, &SiteStore::sitesChanged);

    Site edited = b;
    edited.name = u"B renamed"_s;
    edited.port = 2121;
    edited.color = SiteColor::red;
    store.update(edited, QString());
    EXPECT_EQ(store.sites(), (QList<Site> {a, edited, c, b}));
    EXPECT_EQ(sitesOnDisk(), store.sites());
    EXPECT_EQ(m_secrets.calls(), (QList<MemorySecretStore::Call> {{Operation::write, b.id, {}}}));
    EXPECT_FALSE(m_secrets.passwords().contains(b.id)) << "an empty password removes it";

    // Equal values still notify and still write.
    store.update(edited, u"new"_s);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(m_secrets.passwords().value(b.id), u"new"_s);
}

TEST_F(SiteStoreTest, UpdateKeepingPasswordLeavesTheSecretStoreAlone)
{
    SiteStore store(m_secrets);
    const Site site = makeSite(u"A"_s);
    store.add(site, u"kept"_s);
    m_secrets.clearCalls();
    QSignalSpy changes(&store, &SiteStore::sitesChanged);

    Site edited = site;
    edited.host = u"other.example"_s;
    store.updateKeepingPassword(edited);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(store.sites(), QList<Site> {edited});
    EXPECT_EQ(sitesOnDisk(), QList<Site> {edited});
    EXPECT_TRUE(m_secrets.calls().isEmpty());
    EXPECT_EQ(m_secrets.passwords().value(site.id), u"kept"_s);
}

TEST_F(SiteStoreTest, UpdatingAnUnknownIdChangesNothingAnywhere)
{
    writeSiteFile(exampleSiteFile);
    SiteStore store(m_secrets);
    const QList<Site> loaded = store.sites();
    QSignalSpy changes(&store, &SiteStore::sitesChanged);
    const Site stranger = makeSite(u"Stranger"_s);
    store.update(stranger, u"pw"_s);
    store.updateKeepingPassword(stranger);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(store.sites(), loaded);
    EXPECT_TRUE(m_secrets.calls().isEmpty());
    EXPECT_EQ(readSiteFile(), exampleSiteFile) << "no save either";
}

TEST_F(SiteStoreTest, RemoveDropsEveryMatchByIdAndAlwaysClearsAndSaves)
{
    SiteStore store(m_secrets);
    const Site a = makeSite(u"A"_s);
    const Site b = makeSite(u"B"_s);
    Site aVariant = a;
    aVariant.name = u"A as edited by hand"_s;
    for (const Site &site : {a, b, aVariant})
        store.add(site, u"pw"_s);
    m_secrets.clearCalls();
    QSignalSpy changes(&store, &SiteStore::sitesChanged);

    // Only the id of the argument counts.
    Site byIdOnly;
    byIdOnly.id = a.id;
    store.remove(byIdOnly);
    EXPECT_EQ(store.sites(), QList<Site> {b});
    EXPECT_EQ(sitesOnDisk(), QList<Site> {b});
    EXPECT_FALSE(m_secrets.passwords().contains(a.id));

    // A site that is not there: the password is still removed and the file rewritten.
    const Site stranger = makeSite(u"Stranger"_s);
    m_secrets.setPassword(u"orphan"_s, stranger.id);
    writeSiteFile("[]");
    store.remove(stranger);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(m_secrets.passwords().contains(stranger.id));
    EXPECT_EQ(sitesOnDisk(), QList<Site> {b});
    EXPECT_EQ(m_secrets.calls(),
        (QList<MemorySecretStore::Call> {{Operation::remove, a.id, {}},
            {Operation::write, stranger.id, u"orphan"_s}, {Operation::remove, stranger.id, {}}}));
    EXPECT_EQ(m_secrets.passwords().value(b.id), u"pw"_s);
}

TEST_F(SiteStoreTest, PasswordReadsThroughOnEveryCall)
{
    SiteStore store(m_secrets);
    const Site site = makeSite(u"A"_s);
    store.add(site, u"first"_s);
    EXPECT_EQ(store.password(site), u"first"_s);
    m_secrets.setPassword(u"changed elsewhere"_s, site.id);
    EXPECT_EQ(store.password(site), u"changed elsewhere"_s);
    Site unknown;
    EXPECT_EQ(store.password(unknown), std::nullopt);
}

// A save cut short by a file-size limit: small payloads fail inside the file's buffer,
// large ones in the middle of a write; either way the old file must survive whole.
TEST_F(SiteStoreTest, ASaveThatFailsMidwayLeavesThePreviousFileIntact)
{
    struct Case
    {
        const char *what;
        qsizetype nameLength;
    };
    const Case cases[] = {
        {"just over the limit", 40},
        {"a few kilobytes", 3000},
        {"more than the write buffer", 20000},
        {"a megabyte", 1024 * 1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useDataDirectory(m_home.path() + u"/"_s + QString::fromLatin1(c.what));
        SiteStore store(m_secrets);
        const Site first = makeSite(u"First"_s);
        store.add(first, QString());
        const QByteArray previous = readSiteFile();
        ASSERT_FALSE(previous.isEmpty());

        // Writes past the size limit fail with EFBIG instead of ending the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        rlimit limit = oldLimit;
        limit.rlim_cur = rlim_t(previous.size() + 16);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

        const Site big = makeSite(QString(c.nameLength, u'x'));
        store.add(big, QString());

        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(readSiteFile(), previous);
        EXPECT_EQ(directoryEntries(), QStringList {u"sites.json"_s}) << "no temporary file is left";
        EXPECT_EQ(store.sites(), (QList<Site> {first, big})) << "memory keeps the new state";

        // The next save writes everything.
        store.updateKeepingPassword(first);
        EXPECT_EQ(sitesOnDisk(), (QList<Site> {first, big}));
    }
}

// Without a secret service a password is held for the run, never written, and said to be
// so; the next run has none and the site is kept all the same.
TEST_F(SiteStoreTest, WithoutASecretServiceAPasswordIsHeldForTheRunOnly)
{
    m_secrets.setAvailable(false);
    Site site;
    site.name = QStringLiteral("A");
    site.host = QStringLiteral("h");
    {
        SiteStore store(m_secrets);
        EXPECT_FALSE(store.canKeepPasswords());
        store.add(site, QStringLiteral("typed secret"));
        EXPECT_EQ(store.password(site), QStringLiteral("typed secret"));
        EXPECT_TRUE(m_secrets.passwords().isEmpty());
        EXPECT_FALSE(readSiteFile().contains("typed secret"));
        store.update(site, QStringLiteral("second"));
        EXPECT_EQ(store.password(site), QStringLiteral("second"));
        store.keepForSession(site, QString());
        EXPECT_EQ(store.password(site), std::nullopt);
        store.keepForSession(site, QStringLiteral("given"));
        EXPECT_EQ(store.password(site), QStringLiteral("given"));
    }
    SiteStore nextRun(m_secrets);
    ASSERT_EQ(nextRun.sites().size(), 1);
    EXPECT_EQ(nextRun.password(site), std::nullopt);

    // Once a service answers, a password goes there and nowhere else.
    m_secrets.setAvailable(true);
    EXPECT_TRUE(nextRun.canKeepPasswords());
    nextRun.update(site, QStringLiteral("kept"));
    EXPECT_EQ(m_secrets.passwords().value(site.id), QStringLiteral("kept"));
}

} // namespace
