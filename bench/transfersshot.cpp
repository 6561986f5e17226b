// Demo helper: the main window connected to the demo's first saved site with the transfer
// panel showing rows in each state, saved as a picture.
//   orvanta-demo-transfers-shot OUTPUT.png LOCAL_FOLDER
// A completed, a cancelled and a refused download, a cancelled upload that left its part on
// the server, one large upload running and one download waiting behind it.

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTimer>

#include <QCoroTask>
#include <QCoroTimer>

#include "session/sessionmanager.h"
#include "sites/keychainstore.h"
#include "sites/sitestore.h"
#include "transfers/transfermanager.h"
#include "ui/shell/dialogprovider.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/orvantaapp.h"
#include "ui/transfers/transferqueueview.h"

namespace {

using namespace Orvanta;

QCoro::Task<> pause(int milliseconds)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(milliseconds);
    co_await timer;
}

/// Waits (a minute at most) until the condition holds.
template<typename Condition> QCoro::Task<bool> until(Condition condition)
{
    for (int step = 0; step < 1200 && !condition(); ++step)
        co_await pause(50);
    co_return condition();
}

Transfer download(const QString &remote, const QString &local)
{
    return Transfer(QUrl::fromLocalFile(local), remote, Transfer::Direction::download);
}

QCoro::Task<int> run(OrvantaApp &app, MainWindow *window, QString output, QString localDir)
{
    SessionManager &session = app.session();
    TransferManager &transfers = app.transferManager();
    KeychainStore secrets;
    SiteStore sites(secrets);
    if (sites.sites().isEmpty()) {
        std::fputs("no saved site\n", stderr);
        co_return 1;
    }
    const Site site = sites.sites().first();
    co_await session.connect(site, sites.password(site).value_or(QString()));
    if (!session.isConnected()) {
        std::fprintf(stderr, "%s\n", qPrintable(session.errorText()));
        co_return 1;
    }
    const QDir local(localDir);
    const auto ended = [&transfers] { return transfers.activeCount() == 0; };
    transfers.enqueue(
        download(QStringLiteral("/README.txt"), local.filePath(QStringLiteral("README.txt"))));
    co_await until(ended);

    // A download stopped while it runs, one the server refuses, and an upload stopped while
    // it runs.
    QFile big(local.filePath(QStringLiteral("holiday video.mov")));
    if (!big.open(QIODevice::WriteOnly) || !big.resize(qint64(800) * 1000 * 1000))
        co_return 1;
    big.close();
    const Transfer stopped = download(QStringLiteral("/Releases/1.0/orvanta-1.0.tar.gz"),
        local.filePath(QStringLiteral("orvanta-1.0.tar.gz")));
    transfers.enqueue(stopped);
    co_await until([&] { return transfers.transferAt(1).bytesTransferred > 0; });
    transfers.cancel(stopped.id);
    co_await until(ended);
    transfers.enqueue(download(QStringLiteral("/Annual report 2023.pdf"),
        local.filePath(QStringLiteral("Annual report 2023.pdf"))));
    co_await until(ended);
    const Transfer partly(QUrl::fromLocalFile(big.fileName()), QStringLiteral("/holiday video.mov"),
        Transfer::Direction::upload);
    transfers.enqueue(partly);
    co_await until([&] { return transfers.transferAt(3).bytesTransferred > 20000000; });
    transfers.cancel(partly.id);
    co_await until(ended);

    // One running, one waiting behind it.
    const Transfer running(QUrl::fromLocalFile(big.fileName()),
        QStringLiteral("/Photos/holiday video.mov"), Transfer::Direction::upload);
    transfers.enqueue(running);
    transfers.enqueue(download(QStringLiteral("/Photos/harbour at dusk.jpg"),
        local.filePath(QStringLiteral("harbour at dusk.jpg"))));
    co_await until([&] {
        const Transfer &now = transfers.transferAt(4);
        return now.bytesPerSecond && now.progress() && *now.progress() > 0.2;
    });
    // The panel shows three rows at a time: the refused, the stopped upload, the running.
    QListView *rows = window->findChild<TransferQueueView *>()->list();
    rows->scrollTo(rows->model()->index(2, 0), QAbstractItemView::PositionAtTop);
    window->grab().save(output);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: orvanta-demo-transfers-shot OUTPUT.png LOCAL_FOLDER\n", stderr);
        return 2;
    }
    KeychainStore secrets;
    StandardDialogProvider dialogs;
    OrvantaApp app(secrets, dialogs);
    MainWindow *window = app.newWindow();
    window->resize(1000, 700);
    const int result = QCoro::waitFor(run(app, window, arguments[1], arguments[2]));
    RemoteClient::shutDown();
    return result;
}
