#include "ui/filerow.h"

#include <QApplication>
#include <QPainter>

#include "common/bytecountformatter.h"
#include "ftp/remoteentry.h"
#include "session/remoteentrylistmodel.h"
#include "ui/entrydateformatter.h"
#include "ui/icons.h"
#include "ui/viewstyle.h"
#include "ui/viewmetrics.h"

namespace Orvanta {

namespace {

using namespace ViewMetrics;

constexpr int spacing = 8;

bool isDirectory(const QModelIndex &index)
{
    return index.data(RemoteEntryListModel::KindRole).toString()
        == rawValue(RemoteEntry::Kind::directory);
}

} // namespace

FileRow::FileRow(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_dates(std::make_unique<EntryDateFormatter>())
{ }

FileRow::~FileRow() = default;

QString FileRow::nameText(const QModelIndex &index) const
{
    return index.data(Qt::DisplayRole).toString();
}

QString FileRow::sizeText(const QModelIndex &index) const
{
    const QVariant size = index.data(RemoteEntryListModel::SizeRole);
    if (isDirectory(index) || !size.isValid())
        return {};
    return formatByteCount(size.toLongLong());
}

QString FileRow::dateText(const QModelIndex &index) const
{
    const QDateTime modified = index.data(RemoteEntryListModel::ModifiedRole).toDateTime();
    if (!modified.isValid())
        return {};
    return m_dates->format(modified);
}

void FileRow::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

    const QRect area = option.rect.adjusted(
        horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QColor dimmed = TextStyle::secondary(option.palette, QPalette::Text);

    const bool directory = isDirectory(index);
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    const QRect iconRect(area.left() + (iconFrame - iconSize) / 2,
        area.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    painter->drawPixmap(iconRect.topLeft(),
        Icons::colored(directory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
            QSize(iconSize, iconSize), directory ? SystemColor::blue : dimmed, ratio));

    const QFont body = option.font;
    const QFont caption = TextStyle::caption(body);
    const QFontMetrics captionMetrics(caption);
    int right = area.right() + 1;
    painter->save();
    painter->setFont(caption);
    painter->setPen(dimmed);
    for (const QString &text : {dateText(index), sizeText(index)}) {
        if (text.isEmpty())
            continue;
        const int width = captionMetrics.horizontalAdvance(text);
        painter->drawText(QRect(right - width, area.top(), width, area.height()),
            Qt::AlignRight | Qt::AlignVCenter, text);
        right -= width + spacing;
    }
    const int nameLeft = area.left() + iconFrame + spacing;
    const QRect nameRect(nameLeft, area.top(), std::max(0, right - nameLeft), area.height());
    painter->setFont(body);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(body).elidedText(nameText(index), Qt::ElideMiddle, nameRect.width()));
    painter->restore();
}

QSize FileRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int height = std::max(iconSize, QFontMetrics(option.font).height());
    return {iconFrame + 2 * horizontalPadding, height + 2 * verticalPadding + 6};
}

} // namespace Orvanta
