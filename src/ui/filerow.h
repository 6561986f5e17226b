#pragma once

#include <memory>

#include <QStyledItemDelegate>

namespace Orvanta {

class EntryDateFormatter;

/// @brief Draws one entry of the remote listing: a blue folder or a dimmed document, the
/// name as it is, and at the right a file's size and the modification date in the user's
/// locale. A directory never shows a size.
class FileRow final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FileRow(QObject *parent = nullptr);
    ~FileRow() override;

    /// The texts the row shows for an entry of the listing model; empty when absent.
    QString nameText(const QModelIndex &index) const;
    QString sizeText(const QModelIndex &index) const;
    QString dateText(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::unique_ptr<EntryDateFormatter> m_dates;
};

} // namespace Orvanta
