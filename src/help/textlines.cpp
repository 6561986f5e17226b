/*
 * Cuts text into line views that share its memory, so the text must outlive them.
 */
#include "help/textlines.h"

namespace Orvanta {

QList<QStringView> splitTextLines(QStringView text)
{
    QList<QStringView> lines;
    for (QStringView line : text.tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.append(line);
    }
    return lines;
}

} // namespace Orvanta
