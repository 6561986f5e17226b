// One whole folder downloaded or uploaded through the models, as the window does it: the
// tree is walked on a connection of the batch's own and every file goes through the transfer
// queue.
//
// usage: folderbench download|upload HOST PORT USER PASSWORD REMOTE_PARENT NAME LOCAL_PARENT
// Downloads REMOTE_PARENT/NAME into LOCAL_PARENT, or uploads LOCAL_PARENT/NAME into
// REMOTE_PARENT, and prints the seconds taken and the files moved.
//
// usage: folderbench queue HOST PORT USER PASSWORD REMOTE_DIR COUNT LOCAL_DIR
// The single-file path for comparison: REMOTE_DIR/00000.bin ... each queued as its own
// download, as a multi-selection of files is.

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include "folders/foldertransfers.h"
#include "ftp/ftpclient.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;

namespace {

int runQueue(QCoreApplication &app, TransferManager &transfers, const QStringList &args)
{
    const QString remoteDir = args[6];
    const int count = args[7].toInt();
    const QString localDir = args[8];
    int finished = 0;
    int failed = 0;
    QObject::connect(&transfers, &TransferManager::transferChanged, &app, [&](int index) {
        const Transfer &transfer = transfers.transferAt(index);
        if (!transfer.isFinished())
            return;
        ++finished;
        failed += transfer.status == Transfer::Status::completed ? 0 : 1;
        if (finished == count)
            app.quit();
    });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1.bin").arg(i, 5, 10, QLatin1Char('0'));
        transfers.enqueue(Transfer(QUrl::fromLocalFile(localDir + u'/' + name),
            remoteDir + u'/' + name, Transfer::Direction::download));
    }
    app.exec();
    if (failed > 0) {
        std::fprintf(stderr, "%d of %d downloads failed\n", failed, count);
        return 1;
    }
    std::printf("seconds=%.6f\nfiles=%d\n", double(clock.nsecsElapsed()) / 1e9, count);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 9
        || (args[1] != u"download" && args[1] != u"upload" && args[1] != u"queue")) {
        std::fprintf(stderr,
            "usage: folderbench download|upload HOST PORT USER PASSWORD REMOTE_PARENT NAME "
            "LOCAL_PARENT\n       folderbench queue HOST PORT USER PASSWORD REMOTE_DIR COUNT "
            "LOCAL_DIR\n");
        return 2;
    }
    const bool download = args[1] == u"download";
    const QString remoteParent = args[6];
    const QString name = args[7];
    const QString localParent = args[8];

    TransferManager transfers;
    transfers.setClient(FTPClient::create(args[2], args[3].toLongLong(), args[4], args[5]));
    if (args[1] == u"queue")
        return runQueue(app, transfers, args);
    FolderTransfers folders(transfers);
    QElapsedTimer clock;
    clock.start();
    const QUuid id = download ? folders.download(remoteParent,
                         {RemoteEntry {name, RemoteEntry::Kind::directory}}, localParent)
                              : folders.upload({localParent + u'/' + name}, remoteParent);
    QObject::connect(&folders, &FolderTransfers::batchFinished, &app, [&](const QUuid &finished) {
        if (finished == id)
            app.quit();
    });
    if (!folders.batch(id)->isFinished())
        app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const TransferBatch &batch = *folders.batch(id);
    if (batch.state != TransferBatch::State::completed) {
        std::fprintf(
            stderr, "%s\n", qPrintable(batch.error.value_or(QStringLiteral("not completed"))));
        return 1;
    }
    std::printf("seconds=%.6f\nfiles=%lld\n", seconds, qlonglong(batch.filesCompleted));
    return 0;
}
