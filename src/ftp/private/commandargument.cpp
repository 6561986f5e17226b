/*
 * Scans an argument for the characters that cannot stand inside one FTP command line and throws at
 * the first one found.
 */
#include "ftp/private/commandargument.h"

#include "remote/ftperror.h"

namespace Orvanta::Private {

void checkArgument(QLatin1String command, QLatin1String role, const QString &value)
{
    for (QChar c : value) {
        QLatin1String character;
        if (c == u'\r')
            character = QLatin1String("a carriage return (CR)");
        else if (c == u'\n')
            character = QLatin1String("a line feed (LF)");
        else if (c == u'\0')
            character = QLatin1String("a NUL character");
        else
            continue;
        // Reached only for a refused character; other characters continue the loop above.
        throw FTPError::invalidArgument(
            command + u' ' + role + QLatin1String(" contains ") + character);
    }
}

} // namespace Orvanta::Private
