/*
 * Copies a folder tree to or from the server. The client passed in first checks the source and
 * prepares the destination, then disconnects, and a TransferManager driven by FolderTransfers
 * moves the files while a local event loop runs. Signals answer questions about existing files,
 * cancel the batch on an interruption and end the loop once the batch is finished and no transfer
 * is active. After the loop, partial remote files are removed before the summary goes to standard
 * error, and the exit status follows from the interruption, the batch's state and its refused
 * names.
 */
#include "orvanta-ftp/treetransfer.h"

#include <cstdio>

#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <QCoroTask>

#include "folders/foldertransfers.h"
#include "remote/remoteclient.h"
#include "remote/ftperror.h"
#include "orvanta-ftp/entryformat.h"
#include "orvanta-ftp/futurewait.h"
#include "orvanta-ftp/interruption.h"
#include "orvanta-ftp/progressbar.h"
#include "orvanta-ftp/summarylines.h"
#include "transfers/transfermanager.h"

using namespace Qt::StringLiterals;

namespace Orvanta::Tool {

namespace {

// At most five redraws a second from the timer; the bar itself drops those that would show nothing
// new.
constexpr std::chrono::milliseconds progressInterval {200};

/// Every entry of a local folder, links and special files included (the batch tells them
/// apart without following them).
QStringList localEntries(const QString &folder)
{
    // Each path keeps the folder in front: "src" holding "a.txt" gives "src/a.txt". QDir gives an
    // empty list for a folder it cannot read, just as for an empty one.
    QStringList paths;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

/// Enters the remote folder, making it first when the server does not know it.
void enterOrMakeRemoteFolder(RemoteClient &client, const QString &folder)
{
    try {
        wait(client.changeDirectory(folder));
    } catch (const FTPError &error) {
        // Any error the server reports leads to an attempt to make the folder; if that fails too,
        // its exception reaches the caller. Other failures are passed on at once.
        if (error.errorCase() != FTPError::Case::serverError)
            throw;
        // The new folder is not entered afterwards: runTreeTransfer disconnects next and hands the
        // batch the destination path itself.
        wait(client.makeDirectory(folder));
    }
}

// An existing folder is accepted, as mkpath succeeds on it, so a download can add to what is
// there.
void makeLocalFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        throw FTPError::localFileError(folder + u": not a folder"_s);
    if (!QDir().mkpath(folder))
        throw FTPError::localFileError(folder + u": the folder cannot be made"_s);
}

void writeError(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

QString counted(qsizetype count, const QString &one, const QString &many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

/// The lines of the summary: the counts first, then what was left out, with the reasons.
QString summary(const TransferBatch &batch, const QList<Transfer> &files, bool interrupted)
{
    // Bytes are added for completed files only: two completed files of 100 and 50 bytes and one
    // that failed after 30 give "2 files, 150 bytes".
    qsizetype moved = 0;
    qint64 bytes = 0;
    QStringList failed;
    QList<TransferBatch::LeftItem> timesNotKept;
    qsizetype cancelled = 0;
    for (const Transfer &transfer : files) {
        if (transfer.status == Transfer::Status::completed) {
            ++moved;
            bytes += transfer.bytesTransferred;
            if (transfer.timeNotKept)
                timesNotKept.append({transfer.remotePath, *transfer.timeNotKept});
        } else if (transfer.status == Transfer::Status::failed) {
            failed.append(u"failed: "_s + escapedForTerminal(transfer.remotePath) + u": "_s
                + escapedForTerminal(transfer.error.value_or(QString())));
        } else {
            // Whatever is neither completed nor failed counts as cancelled, so this summary is
            // meant for a batch that has come to rest.
            ++cancelled;
        }
    }
    const bool download = batch.kind == TransferBatch::Kind::download;
    QString text = (download ? u"downloaded "_s : u"uploaded "_s)
        + counted(moved, u"file"_s, u"files"_s) + u", "_s + counted(bytes, u"byte"_s, u"bytes"_s)
        + u"; %1 skipped; %2 failed; %3 refused"_s.arg(batch.skipped.size())
              .arg(failed.size())
              .arg(batch.refused.size());
    if (cancelled > 0)
        text += u"; %1 cancelled"_s.arg(cancelled);
    text += u'\n' + groupedLines(u"skipped: "_s, batch.skipped);
    for (const TransferBatch::LeftItem &item : batch.refused)
        text += u"refused: "_s + escapedForTerminal(item.path) + u": "_s
            + escapedForTerminal(item.reason) + u'\n';
    for (const QString &line : std::as_const(failed))
        text += line + u'\n';
    text += timesNotKeptLines(timesNotKept);
    // After an interruption only this line is printed, even if the batch carries an error as well.
    if (interrupted)
        text += u"interrupted: the files not done were not transferred\n"_s;
    else if (batch.error)
        text += u"stopped: "_s + escapedForTerminal(*batch.error) + u'\n';
    return text;
}

} // namespace

int runTreeTransfer(const std::shared_ptr<RemoteClient> &client, const CommandLine &line)
{
    Interruption interruption;
    const bool download = line.command == u"get";
    const QString source = line.arguments[0];
    const QString destination = line.arguments[1];
    QList<RemoteEntry> entries;
    if (download) {
        // The remote source is entered and listed before the local folder is made, so a wrong
        // source name leaves no empty folder behind.
        wait(client->changeDirectory(source));
        entries = wait(client->list(true));
        makeLocalFolder(destination);
    } else {
        if (!QFileInfo(source).isDir())
            throw FTPError::localFileError(source + u": not a folder"_s);
        enterOrMakeRemoteFolder(*client, destination);
    }
    // The batch works on connections of its own; this one would only hold a server that
    // serves one connection at a time.
    wait(client->disconnect());
    // The interrupted signal is connected only further down, so an interruption during the steps
    // above has to be asked for here.
    if (interruption.wasInterrupted())
        return interruptedStatus;

    TransferManager manager;
    manager.setTransfersAtOnce(line.parallel);
    manager.setSpeedLimits(download ? line.limitRate : 0, download ? 0 : line.limitRate);
    manager.setKeepsModificationTimes(line.keepTimes);
    manager.setClient(client);
    FolderTransfers folders(manager);
    // Also the context object of the connections below: they end with it, and the queued answers
    // are delivered through its thread.
    QEventLoop loop;
    QUuid id;
    const auto quitWhenDone = [&] {
        // There is no batch under the id until download() or upload() has returned. A finished
        // batch is not enough either, as cancelled transfers can still be active for a while.
        const TransferBatch *batch = folders.batch(id);
        if (batch && batch->isFinished() && manager.activeCount() == 0)
            loop.quit();
    };
    // Queued: an answer given inside the question's signal would nest one call per file.
    QObject::connect(
        &folders, &FolderTransfers::answerNeeded, &loop,
        [&](const QUuid &waiting) { folders.resolveConflict(waiting, line.existing, true); },
        Qt::QueuedConnection);
    QObject::connect(&folders, &FolderTransfers::batchFinished, &loop, quitWhenDone);
    QObject::connect(&interruption, &Interruption::interrupted, &loop, [&] {
        folders.cancel(id);
        // The files that were running settle once the engine has stopped them.
        QObject::connect(&manager, &TransferManager::transferChanged, &loop, quitWhenDone);
        // If nothing is active any more, no later transferChanged may come to end the loop, so the
        // check is made at once.
        quitWhenDone();
    });
    ProgressBar bar(::isatty(STDERR_FILENO) == 1);
    QTimer progress;
    progress.setInterval(progressInterval);
    const auto drawProgress = [&] {
        if (const TransferBatch *batch = folders.batch(id))
            bar.update(batch->bytesDone, batch->plannedBytes,
                QByteArray::number(batch->filesCompleted) + " of "
                    + QByteArray::number(batch->filesTotal()) + " files");
    };
    QObject::connect(&progress, &QTimer::timeout, &loop, drawProgress);
    progress.start();

    // Signals sent during this call meet an id that is still null, so quitWhenDone and
    // drawProgress find no batch and do nothing.
    id = download ? folders.download(source, entries, destination)
                  : folders.upload(localEntries(source), destination);
    quitWhenDone();
    // QEventLoop::quit() has no effect before exec(), so the state is tested again here. A batch
    // that finished during the call above would otherwise leave the loop waiting for a signal that
    // has already passed.
    if (!folders.batch(id)->isFinished() || manager.activeCount() > 0)
        loop.exec();
    progress.stop();
    // The timer may have missed the last changes, so the final numbers are drawn once more before
    // the line is ended.
    drawProgress();
    bar.finish();

    // A cancelled upload leaves what it had sent under the file's name: that goes too.
    const TransferBatch batch = *folders.batch(id);
    // Copies are taken because waitFor() below runs an event loop, during which the manager's own
    // list may change. The summary therefore shows the files as they stood before the removal.
    QList<Transfer> files;
    for (qsizetype i = 0; i < manager.count(); ++i)
        if (manager.transferAt(i).batchId == id)
            files.append(manager.transferAt(i));
    for (const Transfer &file : std::as_const(files))
        if (file.remotePartLeft)
            QCoro::waitFor(manager.removeRemotePart(file.id));
    // Comes after the removals, which still work through this manager.
    manager.closeIdleConnection();
    std::fflush(stdout);
    writeError(summary(batch, files, interruption.wasInterrupted()));
    if (interruption.wasInterrupted())
        return interruptedStatus;
    // A completed batch with a refused name still gives 1; the skipped entries are not looked at
    // here.
    return batch.state == TransferBatch::State::completed && batch.refused.isEmpty() ? 0 : 1;
}

} // namespace Orvanta::Tool
