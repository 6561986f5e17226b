/*
 * Paints the cells of the remote listing and supplies their texts and date tooltips. Size and date
 * cells fetch the whole entry from the model and pass it through columnText(), which decides when
 * a cell stays blank, while the name comes from the name column's display text. Painting lets the
 * style draw the background first and then draws icon and text by hand. The date formatter,
 * created with the delegate, is the one member all of this shares.
 */
#include "ui/browser/filerow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "common/bytecountformatter.h"
#include "remote/remoteentry.h"
#include "session/entrysorter.h"
#include "session/remoteentrylistmodel.h"
#include "ui/browser/entrydateformatter.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/viewmetrics.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

using namespace ViewMetrics;

constexpr int spacing = 8;

bool isDirectory(const QModelIndex &index)
{
    // The role carries the kind as a string, so it is compared with the enum's raw value; the
    // model must write that same string.
    return index.data(RemoteEntryListModel::KindRole).toString()
        == rawValue(RemoteEntry::Kind::directory);
}

EntryColumn columnOf(const QModelIndex &index)
{
    return EntryColumn(index.column());
}

} // namespace

FileRow::FileRow(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_dates(std::make_unique<EntryDateFormatter>())
{ }

// Defined here because the header only forward-declares EntryDateFormatter, and unique_ptr needs
// the complete type to delete it.
FileRow::~FileRow() = default;

QString FileRow::nameText(const QModelIndex &index) const
{
    // Goes to the name column first, so an index from any cell of the row gives the name.
    return index.siblingAtColumn(int(EntryColumn::name)).data(Qt::DisplayRole).toString();
}

QString FileRow::columnText(const RemoteEntry &entry, EntryColumn column) const
{
    switch (column) {
    case EntryColumn::name:
        return entry.name;
    case EntryColumn::size:
        // Tests whether a size is present, not whether it is zero: an empty file with a known size
        // of 0 still gets a text.
        if (entry.kind == RemoteEntry::Kind::directory || !entry.size)
            return {};
        return formatByteCount(*entry.size);
    case EntryColumn::modified:
        if (!entry.modified)
            return {};
        // A time the server gave exactly is shown to the second; one read from a listing
        // meant for people by its day, its time in the tooltip.
        return entry.modifiedIsExact ? m_dates->formatToTheSecond(*entry.modified)
                                     : m_dates->format(*entry.modified);
    }
    return {};
}

QString FileRow::sizeText(const QModelIndex &index) const
{
    return columnText(
        index.data(RemoteEntryListModel::EntryRole).value<RemoteEntry>(), EntryColumn::size);
}

QString FileRow::dateText(const QModelIndex &index) const
{
    return columnText(
        index.data(RemoteEntryListModel::EntryRole).value<RemoteEntry>(), EntryColumn::modified);
}

QString FileRow::dateToolTip(const QModelIndex &index) const
{
    const RemoteEntry entry = index.data(RemoteEntryListModel::EntryRole).value<RemoteEntry>();
    if (!entry.modified || !entry.modified->isValid())
        return {};
    // Checked before the day-only flag, so an exact time gets its tooltip whatever that flag says.
    if (entry.modifiedIsExact)
        return m_dates->formatWithTimeToTheSecond(*entry.modified);
    if (entry.modifiedOnlyToTheDay)
        return {};
    return m_dates->formatWithTime(*entry.modified);
}

void FileRow::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // The style is asked for the panel alone, background and selection; the cell's content is
    // drawn below.
    panel.text.clear();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    // The view sets the palette's colour group (active or not) for the row.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorRole role = selected ? QPalette::HighlightedText : QPalette::Text;
    const QColor text = option.palette.color(role);
    const QColor dimmed = TextStyle::secondary(option.palette, role);

    const QRect area = option.rect.adjusted(
        horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // The view uses one painter for many cells, so the font and pen set here must not leak into
    // the next one.
    painter->save();
    switch (columnOf(index)) {
    case EntryColumn::name: {
        const bool directory = isDirectory(index);
        const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
        // QRect's centre rounds down for even heights, which the + 1 makes up for: in an area with
        // top 0 and height 20, centre 9, a 16-pixel icon starts at 9 - 8 + 1 = 2, leaving 2 pixels
        // above and below.
        const QRect iconRect(area.left() + (iconFrame - iconSize) / 2,
            area.center().y() - iconSize / 2 + 1, iconSize, iconSize);
        const QColor iconColor = selected ? text : (directory ? SystemColor::blue : dimmed);
        painter->drawPixmap(iconRect.topLeft(),
            Icons::colored(directory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
                QSize(iconSize, iconSize), iconColor, ratio));
        const int nameLeft = area.left() + iconFrame + spacing;
        // right() is the last pixel inside the area, hence the + 1: left 10 and width 100 give
        // right() 109, so a name starting at 40 gets 110 - 40 = 70 pixels. A column narrower than
        // the icon gives 0, not a negative width.
        const QRect nameRect(
            nameLeft, area.top(), std::max(0, area.right() + 1 - nameLeft), area.height());
        painter->setFont(option.font);
        painter->setPen(text);
        // Eliding in the middle keeps both the start of a long name and its extension readable.
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(option.font)
                .elidedText(nameText(index), Qt::ElideMiddle, nameRect.width()));
        break;
    }
    case EntryColumn::size:
    case EntryColumn::modified: {
        const bool isSize = columnOf(index) == EntryColumn::size;
        const QString value = isSize ? sizeText(index) : dateText(index);
        const QFont caption = TextStyle::caption(option.font);
        painter->setFont(caption);
        painter->setPen(dimmed);
        // The text is measured with the same caption font the painter uses; measuring with
        // option.font would cut it at the wrong place.
        painter->drawText(area, int((isSize ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter),
            QFontMetrics(caption).elidedText(value, Qt::ElideRight, area.width()));
        break;
    }
    }
    painter->restore();
}

QSize FileRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The taller of icon and text sets the height: a 16-pixel icon beside a 19-pixel font gives 19
    // plus the padding. The width covers just the icon frame and padding, so it does not grow with
    // the text.
    const int height = std::max(iconSize, QFontMetrics(option.font).height());
    return {iconFrame + 2 * horizontalPadding, height + 2 * verticalPadding + 6};
}

bool FileRow::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || columnOf(index) != EntryColumn::modified)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = dateToolTip(index);
    if (tip.isEmpty()) {
        // Removes a tip still showing from another cell; returning true marks the event as
        // handled, so the base class is not asked for a tip.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view, option.rect);
    return true;
}

} // namespace Orvanta
