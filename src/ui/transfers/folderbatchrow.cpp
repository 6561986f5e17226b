/*
 * Turns a TransferBatch into a row of widgets and into the sentences that describe it. setBatch()
 * writes the whole row anew from the batch it is given; the row itself keeps only the id, which it
 * sends with its button signals. statusText() chooses the sentence by state and joins it from the
 * helpers above it, whose extra parts bring their own leading " · " or are empty. It is static and
 * takes everything from the batch, so BatchFilesDialog uses it for its own status line.
 */
#include "ui/transfers/folderbatchrow.h"

#include <algorithm>

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/bytecountformatter.h"
#include "common/countedtext.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

// A synchronising batch has a kind too, so its flag is tested first. The switch has no default,
// which lets compilers that check enum switches report a new kind here.
QString iconName(const TransferBatch &batch)
{
    if (batch.synchronizes)
        return QStringLiteral("arrow.clockwise");
    switch (batch.kind) {
    case TransferBatch::Kind::download:
        return QStringLiteral("arrow.down");
    case TransferBatch::Kind::upload:
        return QStringLiteral("arrow.up");
    case TransferBatch::Kind::removal:
        return QStringLiteral("trash");
    }
    return {};
}

/// The refusals summed up by the first reason, which is most often the reason for all (a
/// destination that cannot be written): "302 items refused: Permission denied …".
QString refusedText(const QList<TransferBatch::LeftItem> &refused)
{
    // The list must not be empty. With 302 refusals, 300 for the first reason and 2 for something
    // else, the text counts all 302, gives the first reason and ends in "(2 of them for other
    // reasons)".
    const QString &reason = refused.first().reason;
    const qsizetype others = std::count_if(refused.begin(), refused.end(),
        [&reason](const TransferBatch::LeftItem &item) { return item.reason != reason; });
    // The home folder is shortened in a copy, so the batch's own reason stays whole. The count
    // goes in first, and arg() then fills the one marker left with the reason.
    QString text = countedText(refused.size(), FolderBatchRow::tr("1 item refused: %1"),
        FolderBatchRow::tr("%1 items refused: %2"))
                       .arg(QString(reason).replace(QDir::homePath() + u'/', QStringLiteral("~/")));
    if (others > 0)
        text += countedText(others, FolderBatchRow::tr(" (1 of them for another reason)"),
            FolderBatchRow::tr(" (%1 of them for other reasons)"));
    return text;
}

/// What was left out or answered, as sentences: "6 files skipped: they exist already".
QString leftOutText(const TransferBatch &batch)
{
    const TransferBatch::ConflictAnswers &answers = batch.conflictAnswers;
    QStringList parts;
    if (answers.replaced > 0)
        parts.append(countedText(answers.replaced, FolderBatchRow::tr("1 file replaced"),
            FolderBatchRow::tr("%1 files replaced")));
    if (answers.resumed > 0)
        parts.append(countedText(answers.resumed, FolderBatchRow::tr("1 file resumed"),
            FolderBatchRow::tr("%1 files resumed")));
    if (answers.skipped > 0)
        parts.append(
            countedText(answers.skipped, FolderBatchRow::tr("1 file skipped: it exists already"),
                FolderBatchRow::tr("%1 files skipped: they exist already")));
    // The other skipped entries are the links, which are never followed.
    const qsizetype links = batch.skipped.size() - answers.skipped;
    if (links > 0)
        parts.append(
            countedText(links, FolderBatchRow::tr("1 link skipped: links are not followed"),
                FolderBatchRow::tr("%1 links skipped: links are not followed")));
    if (!batch.refused.isEmpty())
        parts.append(refusedText(batch.refused));
    if (batch.timesNotKept > 0)
        parts.append(countedText(batch.timesNotKept,
            FolderBatchRow::tr("1 modification time not kept (see Files…)"),
            FolderBatchRow::tr("%1 modification times not kept (see Files…)")));
    // The separator stands before each part, so the result can be added to filesText() as it is
    // and is empty when there is nothing to tell.
    QString text;
    for (const QString &part : std::as_const(parts))
        text += QStringLiteral(" · ") + part;
    return text;
}

QString filesText(const TransferBatch &batch)
{
    // Covers batches with nothing to transfer, which would otherwise read "0 of 0 files". Failed
    // files are counted apart in filesFailed, so a finished batch can still say "9 of 10 files".
    if (batch.filesTotal() == 0)
        return FolderBatchRow::tr("No files queued");
    return FolderBatchRow::tr("%1 of %2 files · %3 / %4")
        .arg(batch.filesCompleted)
        .arg(batch.filesTotal())
        .arg(formatByteCount(batch.bytesDone), formatByteCount(batch.plannedBytes));
}

/// A synchronisation's deletions: " · 3 to delete", " · 3 deleted".
QString deletionsText(const TransferBatch &batch)
{
    if (batch.deletionsPlanned == 0)
        return {};
    // Once finished, the number really deleted counts, not the plan: 3 planned and 2 done read "2
    // entries deleted".
    if (batch.isFinished())
        return QStringLiteral(" · ")
            + countedText(batch.deleted, FolderBatchRow::tr("1 entry deleted"),
                FolderBatchRow::tr("%1 entries deleted"));
    return QStringLiteral(" · ")
        + countedText(batch.deletionsPlanned, FolderBatchRow::tr("1 entry to delete"),
            FolderBatchRow::tr("%1 entries to delete"));
}

QString homeShortened(const QString &path)
{
    // With the home folder "/home/me", "/home/me/site" becomes "~/site" and the folder itself "~".
    // The slash in the test keeps "/home/me2" from matching.
    const QString home = QDir::homePath();
    if (path == home || path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

int percentOf(qint64 done, qint64 total)
{
    // Whole percents, rounded down: 199 of 200 gives 99, so the bar is full only when everything
    // is done. A total of 0 gives 0 rather than a division by zero, and a done count above the
    // total stops at 100.
    return total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 0;
}

} // namespace

FolderBatchRow::FolderBatchRow(const TransferBatch &batch, QWidget *parent)
    : QWidget(parent)
    , m_id(batch.id)
{
    setObjectName(QStringLiteral("FolderBatchRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 2, 8, 2);
    auto *line = new QHBoxLayout;
    // The icon is chosen once here and setBatch() does not touch it, so the kind of a batch must
    // stay the same while its row exists.
    auto *icon = new SymbolLabel(iconName(batch), QSize(16, 16), QPalette::WindowText, this);
    icon->setFixedWidth(20);
    line->addWidget(icon);
    m_name = new QLabel(this);
    // File and folder names can look like markup; as plain text they are shown letter for letter.
    m_name->setTextFormat(Qt::PlainText);
    line->addWidget(m_name);
    m_place = new QLabel(this);
    m_place->setObjectName(QStringLiteral("batchPlace"));
    m_place->setTextFormat(Qt::PlainText);
    m_place->setFont(TextStyle::caption(font()));
    m_place->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(m_place);
    line->addStretch();
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(TextStyle::caption(font()));
    m_status->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(m_status);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_retry = new QPushButton(tr("Retry"), this);
    m_files = new QPushButton(tr("Files…"), this);
    for (QPushButton *button : {m_cancel, m_retry, m_files}) {
        button->setFlat(true);
        button->setAutoDefault(false);
        line->addWidget(button);
    }
    column->addLayout(line);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(6);
    column->addWidget(m_bar);

    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT cancelRequested(m_id); });
    connect(m_retry, &QPushButton::clicked, this, [this] { Q_EMIT retryRequested(m_id); });
    connect(m_files, &QPushButton::clicked, this, [this] { Q_EMIT filesRequested(m_id); });
    // The first filling goes the same way as every later update, after all the widgets it writes
    // to have been made.
    setBatch(batch);
}

void FolderBatchRow::setBatch(const TransferBatch &batch)
{
    m_name->setText(batch.name);
    m_place->setText(placeText(batch));
    const QString status = statusText(batch);
    m_status->setText(status);
    setToolTip(bothEnds(batch));
    setAccessibleName(batch.name);
    // The tooltip's two lines are joined with a space, so that the description is one line.
    setAccessibleDescription(tr("%1, %2").arg(status, bothEnds(batch).replace(u'\n', u' ')));
    const bool removal = batch.kind == TransferBatch::Kind::removal;
    // A deletion is measured in entries, all else in bytes. In a synchronisation the bar therefore
    // follows the files and not the deletions, which show in the status text.
    m_bar->setValue(removal ? percentOf(batch.removed, batch.removalTotal())
                            : percentOf(batch.bytesDone, batch.plannedBytes));
    m_cancel->setVisible(!batch.isFinished());
    // Retry needs a batch that ended as failed or cancelled and had queued transfers; one that
    // ended before queueing any has nothing to repeat.
    m_retry->setVisible(!removal && batch.isFinished()
        && batch.state != TransferBatch::State::completed && !batch.transferIds.isEmpty());
    // A deletion has no files to list, so its button appears only once there are refusals to read.
    m_files->setVisible(!removal || !batch.refused.isEmpty());
}

QString FolderBatchRow::placeText(const TransferBatch &batch)
{
    // Empty parts are left out with their separator: site "Web" and folder "/home/me/site" give
    // "Web · ~/site", and without a local folder just "Web".
    QStringList parts;
    if (!batch.siteName.isEmpty())
        parts.append(batch.siteName);
    if (!batch.localFolder.isEmpty())
        parts.append(homeShortened(batch.localFolder));
    return parts.join(QStringLiteral(" · "));
}

QString FolderBatchRow::bothEnds(const TransferBatch &batch)
{
    QString remote = batch.siteName.isEmpty()
        ? batch.remoteFolder
        : tr("%1: %2").arg(batch.siteName, batch.remoteFolder);
    if (batch.localFolder.isEmpty())
        return remote;
    // An upload goes from the local folder to the remote one; the other kinds that have a local
    // folder are described the opposite way.
    return batch.kind == TransferBatch::Kind::upload
        ? tr("From %1\nTo %2").arg(batch.localFolder, remote)
        : tr("From %1\nTo %2").arg(remote, batch.localFolder);
}

QString FolderBatchRow::statusText(const TransferBatch &batch)
{
    const bool removal = batch.kind == TransferBatch::Kind::removal;
    switch (batch.state) {
    case TransferBatch::State::preparing:
        if (batch.synchronizes)
            return tr("Making the folders…");
        if (!removal)
            return tr("Looking through the folders…");
        return batch.removalRoots > 1 ? tr("Counting what the items hold…")
                                      : tr("Counting what the folder holds…");
    case TransferBatch::State::awaitingAnswer:
        return tr("Waiting for an answer");
    case TransferBatch::State::running:
        if (removal)
            return tr("Deleting: %1 of %2 entries").arg(batch.removed).arg(batch.removalTotal());
        // The deletions of a synchronisation are shown as running once no file is outstanding, and
        // failed files count as settled: 9 completed and 1 failed of 10 meet the test. With no
        // files at all 0 equals 0, so the deletions show at once. Until then deletionsText() gives
        // the planned number.
        if (batch.deletionsPlanned > 0
            && batch.filesCompleted + batch.filesFailed == batch.filesTotal())
            return filesText(batch) + QStringLiteral(" · ")
                + tr("Deleting: %1 of %2 entries").arg(batch.deleted).arg(batch.deletionsPlanned);
        return filesText(batch) + leftOutText(batch) + deletionsText(batch);
    case TransferBatch::State::completed:
        if (removal)
            return tr("Deleted %n entries", nullptr, int(batch.removed));
        return filesText(batch) + leftOutText(batch) + deletionsText(batch);
    case TransferBatch::State::failed:
        // A failed deletion shows its error alone; a failed transfer also tells what was left out
        // and deleted before it stopped.
        return batch.error.value_or(QString())
            + (removal ? QString() : leftOutText(batch) + deletionsText(batch));
    case TransferBatch::State::cancelled:
        return tr("Cancelled");
    }
    return {};
}

} // namespace Orvanta
