/*
 * Makes a sunken horizontal line, owned by the parent if one is given.
 */
#include "ui/widgets/divider.h"

#include <QFrame>

namespace Orvanta {

QFrame *makeDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace Orvanta
