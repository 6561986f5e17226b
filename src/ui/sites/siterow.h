#pragma once

#include <QStyledItemDelegate>

namespace Orvanta {

/// @brief Draws one saved site in the sidebar: its colour ball, its name ("Untitled" when
/// empty) and under it the host, dimmed; the connected site's name in bold with a green dot
/// at the end. The texts are drawn as they are, never as markup.
class SiteRow final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SiteRow(QObject *parent = nullptr);

    /// Whether the row is drawn as the connected site's (ConnectedSiteModel's role).
    static bool isConnectedRow(const QModelIndex &index);

    /// The two lines the row shows for a site of the list model.
    static QString nameLine(const QModelIndex &index);
    static QString hostLine(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Orvanta
