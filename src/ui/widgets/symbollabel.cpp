/*
 * Shows a symbol as the label's pixmap: the constructor and each palette or style change both lead
 * to render(), which paints it anew from the stored name, size and role.
 */
#include "ui/widgets/symbollabel.h"

#include <QEvent>

#include "ui/widgets/icons.h"

namespace Orvanta {

SymbolLabel::SymbolLabel(
    const QString &symbol, QSize size, QPalette::ColorRole role, QWidget *parent)
    : QLabel(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_role(role)
{
    setAlignment(Qt::AlignCenter);
    render();
}

void SymbolLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    const QEvent::Type type = event->type();
    // The pixmap holds colours already painted in, so it must be redrawn.
    if (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange
        || type == QEvent::StyleChange)
        render();
}

void SymbolLabel::render()
{
    setPixmap(Icons::colored(m_symbol, m_size, palette().color(m_role), devicePixelRatioF()));
}

} // namespace Orvanta
