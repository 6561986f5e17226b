#pragma once

#include <optional>

#include <QIdentityProxyModel>
#include <QUuid>

namespace Orvanta {

/// @brief The sidebar's sites as the site list model gives them, plus which one is
/// connected: ConnectedRole (bool) for the row to draw its mark, and the connected row's
/// Qt::AccessibleTextRole ("name, connected") for the accessibility layer.
class ConnectedSiteModel final : public QIdentityProxyModel
{
    Q_OBJECT

public:
    enum Role { ConnectedRole = Qt::UserRole + 100 };

    explicit ConnectedSiteModel(QObject *parent = nullptr);

    void setConnectedSite(std::optional<QUuid> id);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool isConnected(const QModelIndex &index) const;

    std::optional<QUuid> m_connectedSite;
};

} // namespace Orvanta
