/*
 * Picks the wording by count; zero takes the plural, as in "0 files".
 */
#include "common/countedtext.h"

#include <QLocale>

namespace Orvanta {

QString countedText(qsizetype count, const QString &one, const QString &many)
{
    return count == 1 ? one : many.arg(QLocale().toString(qlonglong(count)));
}

} // namespace Orvanta
