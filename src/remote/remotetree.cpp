#include "remote/remotetree.h"

namespace Orvanta {

qint64 RemoteTree::totalBytes() const
{
    qint64 total = 0;
    for (const File &file : files)
        total += file.size.value_or(0);
    return total;
}

QString RemoteTree::Left::shownPath() const
{
    return shownName(joinedRelativePath(folder, name));
}

QString joinedRelativePath(const QString &parent, const QString &name)
{
    return parent.isEmpty() ? name : parent + u'/' + name;
}

QString joinedRemotePath(const QString &folder, const QString &relativePath)
{
    if (relativePath.isEmpty())
        return folder;
    return folder.endsWith(u'/') ? folder + relativePath : folder + u'/' + relativePath;
}

} // namespace Orvanta
