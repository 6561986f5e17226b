/*
 * Serves list rows from a private copy of the store's sites. The copy is taken once at
 * construction; each sitesChanged then runs a diff that brings it to the store's current list, so
 * data() and rowCount() answer from the copy and not from the store.
 */
#include "sites/sitelistmodel.h"

#include "sites/sitestore.h"

namespace Orvanta {

SiteListModel::SiteListModel(const SiteStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_rows(store.sites())
{
    connect(&store, &SiteStore::sitesChanged, this, &SiteListModel::handleSitesChanged);
}

int SiteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SiteListModel::data(const QModelIndex &index, int role) const
{
    // Also refuses a row past the end, so at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Site &site = m_rows.at(index.row());
    switch (role) {
    case SiteRole:
        return QVariant::fromValue(site);
    case Qt::DisplayRole:
    case NameRole:
        return site.name;
    case HostRole:
        return site.host;
    case ColorAssetNameRole:
        return assetName(site.color.value_or(SiteColor::gray));
    default:
        return {};
    }
}

QHash<int, QByteArray> SiteListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(SiteRole, QByteArrayLiteral("site"));
    names.insert(NameRole, QByteArrayLiteral("name"));
    names.insert(HostRole, QByteArrayLiteral("host"));
    names.insert(ColorAssetNameRole, QByteArrayLiteral("colorAssetName"));
    return names;
}

void SiteListModel::handleSitesChanged()
{
    // The store already holds the new list while m_rows still holds the old one. Rows match by id,
    // so a renamed site keeps its row.
    applyKeyedDiff(
        m_rows, m_store.sites(), [](const Site &site) { return site.id; },
        ListModelDiffSink<SiteListModel> {*this});
}

} // namespace Orvanta
