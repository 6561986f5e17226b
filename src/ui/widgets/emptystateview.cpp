/*
 * Shows a centred icon, title and description on top of another widget. The view is a child of the
 * widget it covers but is not placed in a layout there, so it copies that widget's rectangle
 * itself: once when constructed, then on each resize seen through an event filter.
 */
#include "ui/widgets/emptystateview.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/symbollabel.h"

namespace Orvanta {

EmptyStateView::EmptyStateView(
    const QString &symbol, const QString &title, const QString &description, QWidget *over)
    : QWidget(over)
    , m_over(over)
    , m_title(new QLabel(title, this))
    , m_description(new QLabel(description, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *icon = new SymbolLabel(symbol, QSize(48, 48), QPalette::PlaceholderText, this);

    QFont titleFont = m_title->font();
    // A 10-point font becomes 13.5 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);

    m_description->setAlignment(Qt::AlignCenter);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    m_description->setForegroundRole(QPalette::PlaceholderText);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addStretch();

    over->installEventFilter(this);
    // The filter reports later resizes only, so the present size is taken here.
    setGeometry(over->rect());
}

QString EmptyStateView::title() const
{
    return m_title->text();
}

QString EmptyStateView::description() const
{
    return m_description->text();
}

bool EmptyStateView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_over && event->type() == QEvent::Resize)
        setGeometry(m_over->rect());
    // The base class returns false, so the covered widget still receives its own event.
    return QWidget::eventFilter(watched, event);
}

} // namespace Orvanta
