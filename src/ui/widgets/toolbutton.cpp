/*
 * Builds an auto-raised button from a symbol name and a text; the parent owns it, or the caller
 * when the parent is null.
 */
#include "ui/widgets/toolbutton.h"

#include <QToolButton>

#include "ui/widgets/icons.h"

namespace Orvanta {

QToolButton *makeToolButton(
    const QString &objectName, const QString &symbol, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(Icons::symbol(symbol));
    button->setAutoRaise(true);
    button->setToolTip(text);
    button->setAccessibleName(text);
    return button;
}

} // namespace Orvanta
