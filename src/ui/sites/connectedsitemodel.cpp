/*
 * Passes the site list through and answers two roles itself by comparing a row's site id with the
 * one held in m_connectedSite; setConnectedSite changes that id and makes the views ask again.
 */
#include "ui/sites/connectedsitemodel.h"

#include "sites/site.h"
#include "sites/sitelistmodel.h"

namespace Orvanta {

ConnectedSiteModel::ConnectedSiteModel(QObject *parent)
    : QIdentityProxyModel(parent)
{ }

void ConnectedSiteModel::setConnectedSite(std::optional<QUuid> id)
{
    if (m_connectedSite == id)
        return;
    m_connectedSite = id;
    // The old and the new row both change, so the whole range is announced; an empty model has no
    // last row to name.
    if (rowCount() > 0)
        Q_EMIT dataChanged(
            index(0, 0), index(rowCount() - 1, 0), {ConnectedRole, Qt::AccessibleTextRole});
}

bool ConnectedSiteModel::isConnected(const QModelIndex &index) const
{
    return m_connectedSite
        && index.data(SiteListModel::SiteRole).value<Site>().id == *m_connectedSite;
}

QVariant ConnectedSiteModel::data(const QModelIndex &index, int role) const
{
    if (role == ConnectedRole)
        return isConnected(index);
    if (role == Qt::AccessibleTextRole && isConnected(index))
        return tr("%1, connected")
            .arg(QIdentityProxyModel::data(index, Qt::DisplayRole).toString());
    return QIdentityProxyModel::data(index, role);
}

} // namespace Orvanta
