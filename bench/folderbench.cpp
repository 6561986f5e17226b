// One whole folder downloaded or uploaded through the models, as the window does it: the
// tree is walked on a connection of the batch's own and every file goes through the transfer
// queue.
//
// usage: folderbench download|upload HOST PORT USER PASSWORD REMOTE_PARENT NAME LOCAL_PARENT
// Downloads REMOTE_PARENT/NAME into LOCAL_PARENT, or uploads LOCAL_PARENT/NAME into
// REMOTE_PARENT, and prints the seconds taken and the files moved.
//
// usage: folderbench queue-download|queue-upload HOST PORT USER PASSWORD REMOTE_PARENT NAME
//        LOCAL_PARENT
// The single-file path for comparison, with the same files: the tree is walked and its
// folders made before the clock starts, then every file is made into a transfer of its own
// and queued (as a multi-selection of files is), with no batch.

#include <cstdio>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QUrl>

#include "folders/foldertransfers.h"
#include "folders/localtree.h"
#include "ftp/ftpclient.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;

namespace {

struct Job
{
    bool download = true;
    QString remoteParent;
    QString name;
    QString localParent;

    QString remoteRoot() const { return joinedRemotePath(remoteParent, name); }
    QString localRoot() const { return localParent + u'/' + name; }
};

/// One file of the tree: its local and its remote path.
using FilePaths = std::pair<QString, QString>;

/// The tree's files, its folders made at the destination.
QList<FilePaths> preparedFiles(RemoteClient &client, const Job &job)
{
    QList<FilePaths> files;
    if (job.download) {
        QFuture<RemoteTree> walking = client.walkTree(job.remoteRoot());
        walking.waitForFinished();
        const RemoteTree tree = walking.result();
        QDir().mkpath(job.localRoot());
        for (const QString &folder : tree.folders)
            QDir(job.localRoot()).mkpath(folder);
        for (const RemoteTree::File &file : tree.files)
            files.append({job.localRoot() + u'/' + file.relativePath,
                joinedRemotePath(job.remoteRoot(), file.relativePath)});
    } else {
        const LocalTree tree = walkLocalTree(job.localRoot());
        client.makeDirectory(job.remoteRoot()).waitForFinished();
        for (const QString &folder : tree.folders)
            client.makeDirectory(joinedRemotePath(job.remoteRoot(), folder)).waitForFinished();
        for (const LocalTree::File &file : tree.files)
            files.append({job.localRoot() + u'/' + file.relativePath,
                joinedRemotePath(job.remoteRoot(), file.relativePath)});
    }
    client.disconnect().waitForFinished();
    return files;
}

int runQueue(QCoreApplication &app, TransferManager &transfers, const Job &job)
{
    const QList<FilePaths> files = preparedFiles(*transfers.client()->sibling(), job);
    const qsizetype count = files.size();
    qsizetype finished = 0;
    qsizetype failed = 0;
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
    // Each transfer is made on the clock, as the batch makes its own.
    const Transfer::Direction direction
        = job.download ? Transfer::Direction::download : Transfer::Direction::upload;
    for (const auto &[local, remote] : files)
        transfers.enqueue(Transfer(QUrl::fromLocalFile(local), remote, direction));
    if (count > 0)
        app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (count == 0 || failed > 0) {
        std::fprintf(
            stderr, "%lld of %lld transfers failed\n", qlonglong(failed), qlonglong(count));
        return 1;
    }
    std::printf("seconds=%.6f\nfiles=%lld\n", seconds, qlonglong(count));
    return 0;
}

int runBatch(QCoreApplication &app, TransferManager &transfers, const Job &job)
{
    FolderTransfers folders(transfers);
    QElapsedTimer clock;
    clock.start();
    const QUuid id = job.download ? folders.download(job.remoteParent,
                         {RemoteEntry {job.name, RemoteEntry::Kind::directory}}, job.localParent)
                                  : folders.upload({job.localRoot()}, job.remoteParent);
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList modes {QStringLiteral("download"), QStringLiteral("upload"),
        QStringLiteral("queue-download"), QStringLiteral("queue-upload")};
    if (args.size() != 9 || !modes.contains(args[1])) {
        std::fprintf(stderr,
            "usage: folderbench download|upload|queue-download|queue-upload HOST PORT USER "
            "PASSWORD REMOTE_PARENT NAME LOCAL_PARENT\n");
        return 2;
    }
    const Job job {args[1].endsWith(u"download"), args[6], args[7], args[8]};
    TransferManager transfers;
    transfers.setClient(FTPClient::create(args[2], args[3].toLongLong(), args[4], args[5]));
    return args[1].startsWith(u"queue-") ? runQueue(app, transfers, job)
                                         : runBatch(app, transfers, job);
}
