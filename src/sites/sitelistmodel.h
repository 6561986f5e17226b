#pragma once

#include <QAbstractListModel>
#include <QList>

#include "common/keyeddiff.h"
#include "sites/site.h"

namespace Orvanta {

class SiteStore;

/// @brief The store's sites as list rows for the sidebar, one row per site in stored
/// order, keyed by id: a change of the list arrives as removals, insertions and moves of
/// rows, and a changed site in place as dataChanged. Roles: SiteRole (the Site value),
/// NameRole and Qt::DisplayRole (the name verbatim), HostRole, ColorAssetNameRole (the
/// colour ball's image name, "ball-gray" for a site without a colour).
class SiteListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { SiteRole = Qt::UserRole + 1, NameRole, HostRole, ColorAssetNameRole };
    Q_ENUM(Role)

    explicit SiteListModel(const SiteStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The site shown in @p row; @p row must be valid.
    const Site &siteAt(int row) const { return m_rows.at(row); }

private:
    friend struct ListModelDiffSink<SiteListModel>;

    void handleSitesChanged();

    const SiteStore &m_store;
    QList<Site> m_rows;
};

} // namespace Orvanta
