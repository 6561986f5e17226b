#include "ui/help/celllabel.h"

#include <cmath>

#include <QTextDocument>

namespace Orvanta {

CellLabel::CellLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
}

CellLabel::~CellLabel() = default;

QSize CellLabel::sizeHint() const
{
    QTextDocument document;
    document.setDefaultFont(font());
    document.setDocumentMargin(0);
    if (textFormat() == Qt::PlainText)
        document.setPlainText(text());
    else
        document.setHtml(text());
    const QMargins margins = contentsMargins();
    const int width = int(std::ceil(document.idealWidth())) + 1 + 2 * margin() + margins.left()
        + margins.right();
    return {width, heightForWidth(width)};
}

} // namespace Orvanta
