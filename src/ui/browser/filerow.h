#pragma once

#include <memory>

#include <QStyledItemDelegate>

#include "remote/remoteentry.h"
#include "session/entrysorter.h"

namespace Orvanta {

class EntryDateFormatter;

/// @brief Draws one entry of the remote listing, column by column: a blue folder or a
/// dimmed document with the name as it is; a file's size, right-aligned; the modification
/// date in the user's locale, with the full date and time as its tooltip when the listing
/// gave a time of day. A directory never shows a size. A selected row takes the desktop's
/// highlight colours.
class FileRow final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FileRow(QObject *parent = nullptr);
    ~FileRow() override;

    /// The text of a column for an entry; empty when the listing gave nothing to show.
    QString columnText(const RemoteEntry &entry, EntryColumn column) const;
    /// The texts the row shows for an entry of the listing model; empty when absent.
    QString nameText(const QModelIndex &index) const;
    QString sizeText(const QModelIndex &index) const;
    QString dateText(const QModelIndex &index) const;
    /// The tooltip of the date: empty when there is no date or it carries no time of day.
    QString dateToolTip(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    std::unique_ptr<EntryDateFormatter> m_dates;
};

} // namespace Orvanta
