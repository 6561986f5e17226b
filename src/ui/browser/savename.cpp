/*
 * Cleans a server-chosen name in a fixed order: separators first, then NULs, then the special
 * names, so "a/b" gives "a_b".
 */
#include "ui/browser/savename.h"

namespace Orvanta {

QString proposedSaveName(const QString &entryName)
{
    QString name = entryName;
    name.replace(u'/', u'_');
    name.remove(QChar(u'\0'));
    // Checked last because the cleaning can itself produce these: a name made only of NULs is
    // empty by now.
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("download");
    return name;
}

} // namespace Orvanta
