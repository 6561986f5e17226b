/*
 * Checks the colours, defaults, equality and recent folder pairs of a saved site, calling the code
 * directly with no files or network. The colour tests pin the text and order of the raw values,
 * and the site tests pin what a default-made site holds and that a change to a single field makes
 * two sites unequal. The last test follows one list of folder pairs through additions, a
 * replacement, a removal and the cap.
 */
#include <QSet>

#include <gtest/gtest.h>

#include "sites/site.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

namespace {

TEST(SiteColorTest, RawValuesAndAssetNamesFollowTheCasesInOrder)
{
    const QList<SiteColor> colors = allSiteColors();
    const QStringList expected = {u"blue"_s, u"gray"_s, u"green"_s, u"orange"_s, u"purple"_s,
        u"red"_s, u"white"_s, u"yellow"_s};
    // Stops the test on a count mismatch, since the loop indexes both lists by the same position.
    ASSERT_EQ(colors.size(), expected.size());
    for (qsizetype i = 0; i < colors.size(); ++i) {
        EXPECT_EQ(rawValue(colors[i]), expected[i]);
        EXPECT_EQ(assetName(colors[i]), u"ball-"_s + expected[i]);
        EXPECT_EQ(siteColorFromRawValue(expected[i]), colors[i]);
    }
}

TEST(SiteColorTest, OnlyTheExactRawValueNamesAColor)
{
    // Each text is a near miss by case, space, spelling, emptiness or the asset prefix, so a
    // lookup that trimmed or folded case would fail here.
    for (const QString &text :
        {u"Blue"_s, u"BLUE"_s, u" blue"_s, u"blue "_s, u"grey"_s, u""_s, u"ball-blue"_s})
        EXPECT_FALSE(siteColorFromRawValue(text).has_value()) << text.toStdString();
}

TEST(SiteTest, DefaultsAreANewIdAndEmptyFieldsOnPort21WithTLSRequired)
{
    const Site first;
    const Site second;
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.id.version(), QUuid::Random);
    EXPECT_EQ(first.name, QString());
    EXPECT_EQ(first.host, QString());
    EXPECT_EQ(first.port, 21);
    EXPECT_EQ(first.username, QString());
    EXPECT_FALSE(first.color.has_value());
    EXPECT_EQ(first.security, ConnectionSecurity::requireTLS);
    EXPECT_FALSE(first.pinnedCertificate.has_value());
    EXPECT_EQ(first.protocol, RemoteProtocol::ftp);
    EXPECT_EQ(first.identityFile, QString());
}

TEST(SiteTest, EveryFieldTakesPartInEqualityAndEqualSitesHashAlike)
{
    const Site base {QUuid::createUuid(), u"Build"_s, u"192.0.2.10"_s, 21, u"deploy"_s,
        SiteColor::green, ConnectionSecurity::requireTLS, std::nullopt, RemoteProtocol::ftp, {},
        {}};
    Site copy = base;
    EXPECT_EQ(copy, base);
    EXPECT_EQ(qHash(copy, 7), qHash(base, 7));

    const QList<Site> variants = [&] {
        // One copy of the base per field, each changed in one place only. A new field needs its
        // own variant and a higher count, or its part in equality goes unchecked.
        QList<Site> list(11, base);
        list[0].id = QUuid::createUuid();
        list[1].name = u"build"_s;
        list[2].host = u"192.0.2.11"_s;
        list[3].port = 2121;
        list[4].username = u"Deploy"_s;
        list[5].color = SiteColor::blue;
        list[6].security = ConnectionSecurity::plain;
        list[7].pinnedCertificate = CertificateFingerprint::fromText(u"00"_s.repeated(32));
        list[8].protocol = RemoteProtocol::sftp;
        list[9].identityFile = u"/k"_s;
        list[10].folderPairs = {{u"/r"_s, u"/l"_s, FolderPair::Direction::upload}};
        return list;
    }();
    for (const Site &variant : variants)
        EXPECT_NE(variant, base);

    Site uncoloured = base;
    uncoloured.color.reset();
    EXPECT_NE(uncoloured, base);
}

TEST(FolderPairTest, TheLastUsedComesFirstReplacingTheSameFoldersAndTheOldestGoesPastTheCap)
{
    using Direction = FolderPair::Direction;
    const FolderPair site {u"/www"_s, u"/home/a/site"_s, Direction::upload};
    const FolderPair logs {u"/logs"_s, u"/home/a/logs"_s, Direction::download};
    QList<FolderPair> pairs = withFolderPairFirst({}, site);
    pairs = withFolderPairFirst(pairs, logs);
    EXPECT_EQ(pairs, (QList<FolderPair> {logs, site}));
    // The same folders the other way round take the old pair's place at the front.
    const FolderPair siteDown {site.remotePath, site.localPath, Direction::download};
    // Goes from {logs, site} to {siteDown, logs}: the folders alone decide what is replaced, not
    // the direction.
    pairs = withFolderPairFirst(pairs, siteDown);
    EXPECT_EQ(pairs, (QList<FolderPair> {siteDown, logs}));
    // The upload pair removes the stored download pair, as removal ignores the direction too.
    EXPECT_EQ(withoutFolderPair(pairs, site), QList<FolderPair> {logs});

    // The remote paths differ, so no pair replaces another; these alone fill the list and push out
    // both older pairs.
    for (int i = 0; i < maximumFolderPairs; ++i)
        pairs = withFolderPairFirst(pairs, {u"/r%1"_s.arg(i), u"/l"_s, Direction::upload});
    ASSERT_EQ(pairs.size(), maximumFolderPairs);
    EXPECT_EQ(pairs.first().remotePath, u"/r%1"_s.arg(maximumFolderPairs - 1));
    EXPECT_FALSE(pairs.contains(logs)) << "the pair used longest ago went";
}

} // namespace
