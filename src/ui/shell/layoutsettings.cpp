/*
 * Reads and writes a few layout values in the user's settings, with no state of its own: each call
 * opens a QSettings object for the same organization and application. Lengths are checked when
 * read, not when written, so a bad stored value gives way to the caller's default.
 */
#include "ui/shell/layoutsettings.h"

#include <QSettings>
#include <QString>

namespace Orvanta::LayoutSettings {

namespace {

QSettings settings()
{
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("Orvanta"));
}

const QString geometryKey = QStringLiteral("Window/geometry");
const QString sidebarKey = QStringLiteral("Window/sidebarWidth");
const QString foldersKey = QStringLiteral("Window/folderPanelHeight");
const QString transfersKey = QStringLiteral("Window/transferPanelHeight");

/// A stored length, or @p fallback when none was stored or it is not a sensible one.
int length(const QString &key, int fallback)
{
    bool ok = false;
    const int stored = settings().value(key).toInt(&ok);
    // A missing or non-numeric value leaves ok false. 0, -5 and 100000 are refused as well, so
    // sidebarWidth() then gives 280.
    return ok && stored > 0 && stored < 100000 ? stored : fallback;
}

} // namespace

QByteArray windowGeometry()
{
    return settings().value(geometryKey).toByteArray();
}

void setWindowGeometry(const QByteArray &geometry)
{
    settings().setValue(geometryKey, geometry);
}

int sidebarWidth()
{
    return length(sidebarKey, 280);
}

void setSidebarWidth(int width)
{
    settings().setValue(sidebarKey, width);
}

int folderPanelHeight()
{
    return length(foldersKey, 120);
}

void setFolderPanelHeight(int height)
{
    settings().setValue(foldersKey, height);
}

int transferPanelHeight()
{
    return length(transfersKey, 200);
}

void setTransferPanelHeight(int height)
{
    settings().setValue(transfersKey, height);
}

} // namespace Orvanta::LayoutSettings
