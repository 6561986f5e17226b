#include <QAbstractItemModelTester>
#include <QFile>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sites/sitefile.h"
#include "sites/sitelistmodel.h"
#include "sites/sitestore.h"
#include "support/environmentoverride.h"
#include "support/memorysecretstore.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;
using Orvanta::Testing::writeFile;

namespace {

Site makeSite(const QString &name, std::optional<SiteColor> color = std::nullopt)
{
    Site site;
    site.name = name;
    site.host = name.toLower() + u".example"_s;
    site.color = color;
    return site;
}

/// Every row notification the model sends, as text, in order.
class ModelEvents
{
public:
    explicit ModelEvents(QAbstractItemModel &model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
            [this](const QModelIndex &, int first, int last) {
                m_events.append(u"insert %1-%2"_s.arg(first).arg(last));
            });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
            [this](const QModelIndex &, int first, int last) {
                m_events.append(u"remove %1-%2"_s.arg(first).arg(last));
            });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &m_context,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                m_events.append(u"move %1-%2 to %3"_s.arg(first).arg(last).arg(to));
            });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &m_context,
            [this](const QModelIndex &from, const QModelIndex &to) {
                m_events.append(u"change %1-%2"_s.arg(from.row()).arg(to.row()));
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context,
            [this] { m_events.append(u"reset"_s); });
    }
    QStringList take() { return std::exchange(m_events, {}); }

private:
    QObject m_context;
    QStringList m_events;
};

class SiteListModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        m_dataHome.set(m_data.path());
    }

    void writeSiteFile(const QList<Site> &sites)
    {
        ASSERT_TRUE(writeFile(m_data.path() + u"/Orvanta/sites.json"_s, encodeSiteFile(sites)));
    }

    QList<Site> modelSites(const SiteListModel &model) const
    {
        QList<Site> sites;
        for (int row = 0; row < model.rowCount(); ++row)
            sites.append(model.index(row).data(SiteListModel::SiteRole).value<Site>());
        return sites;
    }

    QTemporaryDir m_data;
    Testing::EnvironmentOverride m_dataHome {"XDG_DATA_HOME"};
    MemorySecretStore m_secrets;
};

TEST_F(SiteListModelTest, RowsShowTheLoadedSitesWithTheirRoles)
{
    const Site coloured = makeSite(u"Build"_s, SiteColor::purple);
    const Site plain = makeSite(u""_s);
    writeSiteFile({coloured, plain});
    SiteStore store(m_secrets);
    SiteListModel model(store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(modelSites(model), store.sites());
    const QModelIndex first = model.index(0);
    EXPECT_EQ(first.data(Qt::DisplayRole).toString(), u"Build"_s);
    EXPECT_EQ(first.data(SiteListModel::NameRole).toString(), u"Build"_s);
    EXPECT_EQ(first.data(SiteListModel::HostRole).toString(), u"build.example"_s);
    EXPECT_EQ(first.data(SiteListModel::ColorAssetNameRole).toString(), u"ball-purple"_s);
    EXPECT_EQ(model.index(1).data(SiteListModel::ColorAssetNameRole).toString(), u"ball-gray"_s);
    EXPECT_EQ(model.index(1).data(SiteListModel::NameRole).toString(), QString());
    EXPECT_EQ(model.siteAt(1), plain);
    EXPECT_EQ(model.roleNames().value(SiteListModel::ColorAssetNameRole), "colorAssetName");
}

TEST_F(SiteListModelTest, StoreChangesArriveAsRowChangesNeverAsAReset)
{
    const Site a = makeSite(u"A"_s);
    const Site b = makeSite(u"B"_s);
    const Site c = makeSite(u"C"_s);
    SiteStore store(m_secrets);
    SiteListModel model(store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ModelEvents events(model);

    store.add(a, QString());
    store.add(b, QString());
    store.add(c, QString());
    EXPECT_EQ(events.take(), (QStringList {u"insert 0-0"_s, u"insert 1-1"_s, u"insert 2-2"_s}));
    const QPersistentModelIndex rowOfC(model.index(2));

    Site renamed = b;
    renamed.name = u"B renamed"_s;
    renamed.color = SiteColor::orange;
    store.update(renamed, QString());
    EXPECT_EQ(events.take(), QStringList {u"change 1-1"_s});
    EXPECT_EQ(model.index(1).data(SiteListModel::ColorAssetNameRole).toString(), u"ball-orange"_s);

    // The store notifies for an update that changes nothing; the rows stay silent.
    store.update(renamed, QString());
    store.updateKeepingPassword(renamed);
    store.remove(makeSite(u"Not there"_s));
    EXPECT_EQ(events.take(), QStringList());

    store.remove(a);
    EXPECT_EQ(events.take(), QStringList {u"remove 0-0"_s});
    EXPECT_EQ(rowOfC.row(), 1) << "rows keep their identity";
    EXPECT_EQ(modelSites(model), (QList<Site> {renamed, c}));

    // Taking a site out and adding it again moves it to the end, as two row changes.
    store.remove(renamed);
    store.add(renamed, QString());
    EXPECT_EQ(events.take(), (QStringList {u"remove 0-0"_s, u"insert 1-1"_s}));
    EXPECT_EQ(rowOfC.row(), 0);
    EXPECT_EQ(modelSites(model), store.sites());
}

TEST_F(SiteListModelTest, RepeatedIdsAreMatchedByOccurrence)
{
    const Site a = makeSite(u"A"_s);
    const Site b = makeSite(u"B"_s);
    Site aSecond = a;
    aSecond.name = u"A again"_s;
    writeSiteFile({a, b, aSecond});
    SiteStore store(m_secrets);
    SiteListModel model(store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ModelEvents events(model);
    const QPersistentModelIndex secondA(model.index(2));

    // Update touches the first "A" only; the second keeps its row and value.
    Site edited = a;
    edited.host = u"edited.example"_s;
    store.update(edited, QString());
    EXPECT_EQ(events.take(), QStringList {u"change 0-0"_s});
    EXPECT_EQ(secondA.row(), 2);
    EXPECT_EQ(secondA.data(SiteListModel::NameRole).toString(), u"A again"_s);

    // A third "A" is a new row after the others, not a change of an existing one.
    store.add(a, QString());
    EXPECT_EQ(events.take(), QStringList {u"insert 3-3"_s});

    // Removing the id removes every occurrence.
    store.remove(a);
    EXPECT_EQ(events.take(), (QStringList {u"remove 2-3"_s, u"remove 0-0"_s}));
    EXPECT_FALSE(secondA.isValid());
    EXPECT_EQ(modelSites(model), QList<Site> {b});
}

} // namespace
