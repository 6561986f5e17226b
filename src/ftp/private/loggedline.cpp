/*
 * Masks secrets in a line bound for the log: first by its verb, then by searching for the
 * password's text.
 */
#include "ftp/private/loggedline.h"

#include "remote/exchangeline.h"

namespace Orvanta::Private {

QString loggedLine(const QString &line, const QString &password)
{
    const qsizetype space = line.indexOf(u' ');
    const QStringView verb = QStringView(line).left(space < 0 ? line.size() : space);
    if (space >= 0
        && (verb.compare(u"PASS", Qt::CaseInsensitive) == 0
            || verb.compare(u"ACCT", Qt::CaseInsensitive) == 0))
        return verb.toString() + u' ' + hiddenSecret();
    // An empty search text matches between characters, so replace() would scatter the mask through
    // the line.
    if (password.isEmpty())
        return line;
    return QString(line).replace(password, hiddenSecret());
}

} // namespace Orvanta::Private
