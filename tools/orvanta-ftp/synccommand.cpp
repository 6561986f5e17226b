/*
 * Brings one folder tree in line with another, local to remote or back, in two stages: a plan is
 * made first, then either printed or carried out through a TransferManager. If the destination is
 * missing, the source alone is walked and compared with an empty tree, and the folder is made only
 * after that. Errors while planning leave as exceptions, while files that fail during the run are
 * gathered in the outcome and listed in the summary. Plan lines, counts and the exit status are
 * all derived from the same plan.
 */
#include "orvanta-ftp/synccommand.h"

#include <algorithm>
#include <cstdio>

#include <QDir>
#include <QFileInfo>

#include "orvanta-ftp/entryformat.h"
#include "orvanta-ftp/futurewait.h"
#include "orvanta-ftp/summarylines.h"
#include "remote/ftperror.h"
#include "remote/paralleltreewalk.h"
#include "remote/remoteclient.h"
#include "sync/synchronization.h"
#include "transfers/transfermanager.h"

using namespace Qt::StringLiterals;

namespace Orvanta::Tool {

namespace {

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

/// Whether the destination folder is there; a missing one is an empty tree, made only by a
/// run that is not a dry run. A source that is missing is the walk's failure.
bool destinationExists(RemoteClient &client, const CommandLine &line)
{
    // The first argument is the local folder and the second the remote one in both directions;
    // only the direction says which is the destination.
    const QString &localRoot = line.arguments[0];
    if (line.direction == SyncDirection::download) {
        const QFileInfo info(localRoot);
        // A file under this name is an error rather than a missing folder, since no folder could
        // be made in its place.
        if (info.exists() && !info.isDir())
            throw FTPError::localFileError(localRoot + u": not a folder"_s);
        return info.isDir();
    }
    // In an upload the local folder is the source, so it has to exist before the server is asked
    // anything.
    if (!QFileInfo(localRoot).isDir())
        throw FTPError::localFileError(localRoot + u": not a folder"_s);
    try {
        wait(client.changeDirectory(line.arguments[1]));
        return true;
    } catch (const FTPError &error) {
        // Only an error reported by the server counts as a missing folder. Other failures go on to
        // the caller, or a run that never got an answer would be planned as if the destination
        // were empty.
        if (error.errorCase() != FTPError::Case::serverError)
            throw;
        return false;
    }
}

// Called only when destinationExists() returned false and the run is not a dry one. For a
// download, mkpath also makes missing parent folders.
void makeDestination(RemoteClient &client, const CommandLine &line)
{
    if (line.direction == SyncDirection::upload) {
        wait(client.makeDirectory(line.arguments[1]));
    } else if (!QDir().mkpath(line.arguments[0])) {
        throw FTPError::localFileError(line.arguments[0] + u": the folder cannot be made"_s);
    }
}

// compareTrees takes the local tree first and the remote one second whatever the direction, so the
// empty tree stands second for an upload and first for a download.
SyncPlan planAgainstNothing(RemoteClient &client, const CommandLine &line)
{
    if (line.direction == SyncDirection::upload) {
        const LocalTree local = walkLocalTree(line.arguments[0]);
        // The local walk reports failure in its result instead of throwing; turned into an
        // exception here, it keeps an incomplete tree from becoming a plan.
        if (local.error)
            throw FTPError::localFileError(*local.error);
        return compareTrees(local, {}, line.direction);
    }
    return compareTrees(
        {}, walkTreeInParallel(client, line.parallel, line.arguments[1]), line.direction);
}

// The sign in front tells what happens to the entry. One found only on the destination reads "-
// old.txt" when deleting is on and "= old.txt" when it is kept.
QString planLine(const SyncItem &item, bool deletes)
{
    const QString path
        = escapedForTerminal(item.relativePath) + (item.isFolder ? u"/"_s : QString());
    switch (item.kind) {
    case SyncItem::Kind::newFile:
        return u"+ "_s + path;
    case SyncItem::Kind::changed:
        return u"~ "_s + path;
    case SyncItem::Kind::onlyOnDestination:
        return (deletes ? u"- "_s : u"= "_s) + path;
    case SyncItem::Kind::conflict:
        return u"! "_s + path + u": the destination is newer and differs; left alone"_s;
    case SyncItem::Kind::caseClash:
        return u"! "_s + path + u": differs only in case from \u201c"_s
            + escapedForTerminal(item.detail) + u"\u201d; left alone"_s;
    case SyncItem::Kind::kindClash:
        return u"! "_s + path + u": "_s + escapedForTerminal(item.detail) + u"; left alone"_s;
    }
    // A kind without a case above gives an empty text, which the callers would still print as an
    // empty line.
    return {};
}

QString leftLines(const SyncPlan &plan)
{
    QString text;
    for (const TransferBatch::LeftItem &item : plan.left)
        text += u"skipped: "_s + escapedForTerminal(item.path) + u": "_s + item.reason + u'\n';
    for (const TransferBatch::LeftItem &item : plan.refused)
        text += u"refused: "_s + escapedForTerminal(item.path) + u": "_s + item.reason + u'\n';
    return text;
}

// Each arg() call fills the lowest marker left, so the calls must stay in the order of the text.
// With deleting on, a result reads "3 new, 1 changed, 2 to delete, 10 unchanged, 0 left alone".
QString countsLine(const SyncPlan &plan, bool deletes)
{
    const qsizetype extra = plan.count(SyncItem::Kind::onlyOnDestination);
    return u"%1 new, %2 changed, %3 %4, %5 unchanged, %6 left alone\n"_s
        .arg(plan.count(SyncItem::Kind::newFile))
        .arg(plan.count(SyncItem::Kind::changed))
        .arg(extra)
        .arg(deletes ? u"to delete"_s : u"only on the destination (kept)"_s)
        .arg(plan.unchanged)
        .arg(plan.count(SyncItem::Kind::conflict) + plan.count(SyncItem::Kind::caseClash)
            + plan.count(SyncItem::Kind::kindClash));
}

} // namespace

int runSync(const std::shared_ptr<RemoteClient> &client, const CommandLine &line)
{
    const QString &localRoot = line.arguments[0];
    const QString &remoteRoot = line.arguments[1];
    const bool deletes = line.deleteOnlyOnDestination;
    SyncPlan plan;
    if (destinationExists(*client, line)) {
        plan = planSynchronization(*client,
            {localRoot, remoteRoot, line.direction, line.compareContents, {}, {}, deletes},
            line.parallel);
    } else {
        // Nothing there to compare with, but a server that cannot hash says so all the same.
        const QString method = line.compareContents ? requireContentHashing(*client) : QString();
        plan = planAgainstNothing(*client, line);
        // compareTrees is not told how files are to be compared, so the choice and the method are
        // entered in the plan here.
        plan.comparesContent = line.compareContents;
        plan.contentMethod = method;
        // The folder is made after the plan, so a source that cannot be walked fails without
        // leaving an empty destination behind.
        if (!line.dryRun)
            makeDestination(*client, line);
    }
    if (line.dryRun) {
        // The folders to make come in path order among the files.
        QList<std::pair<QString, QString>> lines;
        for (const QString &folder : std::as_const(plan.foldersToMake))
            lines.append({folder, u"+ "_s + escapedForTerminal(folder) + u'/'});
        for (const SyncItem &item : std::as_const(plan.items))
            lines.append({item.relativePath, planLine(item, deletes)});
        // Only the paths are compared, and a folder's path is a prefix of those inside it: "sub"
        // comes before "sub/a.txt". For equal paths the stable sort keeps folders to make ahead of
        // items, as appended.
        std::stable_sort(lines.begin(), lines.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
        QString text;
        for (const auto &[path, printed] : std::as_const(lines))
            text += printed + u'\n';
        // The plan goes to standard output and is flushed before the skipped and refused entries
        // go to standard error, so the order holds when both reach one terminal.
        write(stdout, text + countsLine(plan, deletes) + plan.comparisonNote() + u'\n');
        std::fflush(stdout);
        write(stderr, leftLines(plan));
        // Differences waiting to be synchronized do not change the status of a dry run; only
        // refused names do.
        return plan.refused.isEmpty() ? 0 : 1;
    }

    TransferManager manager;
    manager.setTransfersAtOnce(line.parallel);
    // The limit is set for the direction in use, downloads first and uploads second; the other
    // gets 0.
    manager.setSpeedLimits(line.direction == SyncDirection::download ? line.limitRate : 0,
        line.direction == SyncDirection::upload ? line.limitRate : 0);
    manager.setKeepsModificationTimes(line.keepTimes);
    manager.setClient(client);
    const SyncOutcome outcome
        = runSynchronization(*client, manager, plan, localRoot, remoteRoot, deletes);
    manager.closeIdleConnection();
    QString text
        = u"%1 %2 files, %3 bytes; %4 deleted; %5 unchanged; %6 left alone; %7 failed\n"_s
              .arg(line.direction == SyncDirection::upload ? u"uploaded"_s : u"downloaded"_s)
              .arg(outcome.transferred)
              .arg(outcome.bytes)
              .arg(outcome.deleted)
              .arg(plan.unchanged)
              .arg(plan.count(SyncItem::Kind::conflict) + plan.count(SyncItem::Kind::caseClash)
                  + plan.count(SyncItem::Kind::kindClash))
              .arg(outcome.failed.size());
    // What passes this filter is the three kinds added up as "left alone" above, so each one
    // counted there also gets its line with the reason.
    for (const SyncItem &item : std::as_const(plan.items))
        if (item.kind != SyncItem::Kind::newFile && item.kind != SyncItem::Kind::changed
            && item.kind != SyncItem::Kind::onlyOnDestination)
            text += planLine(item, deletes) + u'\n';
    text += leftLines(plan);
    text += plan.comparisonNote() + u'\n';
    for (const TransferBatch::LeftItem &item : outcome.failed)
        text += u"failed: "_s + escapedForTerminal(item.path) + u": "_s
            + escapedForTerminal(item.reason) + u'\n';
    text += timesNotKeptLines(outcome.timesNotKept);
    std::fflush(stdout);
    write(stderr, text);
    // Both conditions must hold for 0: a run whose transfers all succeeded still returns 1 if a
    // name was refused.
    return outcome.succeeded() && plan.refused.isEmpty() ? 0 : 1;
}

} // namespace Orvanta::Tool
