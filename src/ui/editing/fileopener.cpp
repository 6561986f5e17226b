/*
 * Opens a local file in the default application or lets the user pick one. For picking, the
 * desktop portal is asked over D-Bus first, and the file travels as an open descriptor. Our own
 * ApplicationChooser steps in at three points: no portal is found, the file cannot be opened for
 * reading, or the portal's reply is an error. Nothing here waits for the user; dialogs and the
 * portal reply are handled by the event loop.
 */
#include "ui/editing/fileopener.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

#include "ui/editing/applicationchooser.h"

namespace Orvanta::FileOpener {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

void showCannotOpen(QWidget *parent, const QString &path)
{
    auto *alert = new QMessageBox(QMessageBox::Warning,
        QCoreApplication::translate("FileOpener", "Cannot Open"),
        QCoreApplication::translate("FileOpener", "No application opens \"%1\".")
            .arg(QFileInfo(path).fileName()),
        QMessageBox::Ok, parent);
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

// A portal counts when it is running or when the bus can start it on demand, as it may not have
// been needed yet in this session. Without a session bus the answer is no.
bool portalAnswers()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *names = bus.interface();
    return names
        && (names->isServiceRegistered(portalService).value()
            || names->activatableServiceNames().value().contains(portalService));
}

void showChooser(QWidget *parent, const QString &path)
{
    auto *chooser = new ApplicationChooser(path, parent);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->open();
}

} // namespace

void openInPreferredApplication(QWidget *parent, const QString &path)
{
    // A false result means that no application could be launched, and the user learns it from the
    // alert.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        showCannotOpen(parent, path);
}

void chooseApplication(QWidget *parent, const QString &path)
{
    if (!portalAnswers()) {
        showChooser(parent, path);
        return;
    }
    // O_CLOEXEC keeps the descriptor out of programs this process starts meanwhile. encodeName
    // gives the path in the bytes the file system expects.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        showChooser(parent, path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(portalService,
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
    // The portal's chooser, letting the chosen application write the file.
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd))
         << QVariantMap {{QStringLiteral("ask"), true}, {QStringLiteral("writable"), true}};
    ::close(fd); // QDBusUnixFileDescriptor holds its own duplicate.
    // The call is asynchronous so the window stays responsive while the portal works.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    // The parent may be destroyed before the reply arrives. The pointer is then null and the
    // fallback chooser opens without a parent.
    QPointer<QWidget> owner(parent);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, owner, path] {
        watcher->deleteLater();
        // A portal without the chooser leaves it to ours.
        if (watcher->isError())
            showChooser(owner, path);
    });
}

} // namespace Orvanta::FileOpener
