#include "ui/browser/browsersettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace Orvanta::BrowserSettings {

namespace {

QSettings settings()
{
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("Orvanta"));
}

const QString sortColumnKey = QStringLiteral("FileList/sortColumn");
const QString sortDescendingKey = QStringLiteral("FileList/sortDescending");
const QString hiddenFilesKey = QStringLiteral("FileList/showHiddenFiles");
const QString lastFolderKey = QStringLiteral("Dialogs/lastFolder");

} // namespace

EntrySortOrder sortOrder()
{
    const QSettings stored = settings();
    EntrySortOrder order;
    const int column = stored.value(sortColumnKey, 0).toInt();
    if (column >= int(EntryColumn::name) && column <= int(EntryColumn::modified))
        order.column = EntryColumn(column);
    order.order = stored.value(sortDescendingKey, false).toBool() ? Qt::DescendingOrder
                                                                  : Qt::AscendingOrder;
    return order;
}

void setSortOrder(EntrySortOrder order)
{
    QSettings stored = settings();
    stored.setValue(sortColumnKey, int(order.column));
    stored.setValue(sortDescendingKey, order.order == Qt::DescendingOrder);
}

bool showsHiddenFiles()
{
    return settings().value(hiddenFilesKey, false).toBool();
}

void setShowsHiddenFiles(bool shows)
{
    settings().setValue(hiddenFilesKey, shows);
}

QString lastLocalFolder()
{
    QString stored = settings().value(lastFolderKey).toString();
    // A folder removed since it was used is no place to start a dialog in.
    if (!stored.isEmpty() && QDir(stored).exists())
        return stored;
    // The desktop names a download folder even where none was made; a dialog told to start
    // in a missing folder starts in the process's working directory instead.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return !downloads.isEmpty() && QDir(downloads).exists() ? downloads : QDir::homePath();
}

void setLastLocalFolder(const QString &folder)
{
    settings().setValue(lastFolderKey, folder);
}

} // namespace Orvanta::BrowserSettings
