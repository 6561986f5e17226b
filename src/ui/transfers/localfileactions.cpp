/*
 * Hands a local path to the desktop, either through QDesktopServices or through a D-Bus call to
 * the file manager. showInFolder can fail in two ways, with no session bus or with an error reply,
 * and both end in openFolderOf, which opens the containing folder without selecting the file.
 */
#include "ui/transfers/localfileactions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Orvanta::LocalFileActions {

namespace {

void openFolderOf(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

void open(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void showInFolder(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList {QUrl::fromLocalFile(path).toString()} << QString();
    // Asynchronous: a file manager started by the bus may take a moment, and the window
    // never waits for it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [path](QDBusPendingCallWatcher *finished) {
            // Runs after showInFolder has returned, hence the copy of path in the capture. An
            // error reply, such as no program offering the service, takes the fallback.
            if (QDBusPendingReply<>(*finished).isError())
                openFolderOf(path);
            finished->deleteLater();
        });
}

} // namespace Orvanta::LocalFileActions
