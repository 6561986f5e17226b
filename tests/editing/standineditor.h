#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace Orvanta::Testing {

/// Saves the file the way `sed -i` does, by being `sed -i`: the new text goes to a new file
/// beside the old one, which is then renamed over it. True when sed succeeded.
inline bool saveLikeSed(const QString &path, const QString &expression)
{
    return QProcess::execute(QStringLiteral("sed"),
               {QStringLiteral("-i"), QStringLiteral("-e"), expression, path})
        == 0;
}

} // namespace Orvanta::Testing
