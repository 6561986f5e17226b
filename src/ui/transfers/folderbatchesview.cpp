/*
 * Keeps a column of rows in step with the batches of FolderTransfers and puts their questions to
 * the user. Added and changed batches arrive by index, so m_rows has to keep the order of
 * batches(); after a removal the rows are built anew. Questions arrive by id, open as window-modal
 * message boxes without blocking, and send their answer straight back to FolderTransfers. A
 * finished upload or deletion may refresh the session's listing. The view hides itself while there
 * are no batches.
 */
#include "ui/transfers/folderbatchesview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/bytecountformatter.h"
#include "common/countedtext.h"
#include "folders/foldertransfers.h"
#include "session/sessionmanager.h"
#include "ui/transfers/batchfilesdialog.h"
#include "ui/widgets/divider.h"
#include "ui/transfers/folderbatchrow.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

/// The path of one of the batch's files below the folder it works in.
QString pathInBatch(const TransferBatch &batch, const QString &remotePath)
{
    // The prefix ends in exactly one added or existing slash: for folder "/site" the path
    // "/site/img/a.png" becomes "img/a.png", while "/site2/a.png" does not match and is returned
    // whole. The root "/" already has its slash.
    const QString prefix
        = batch.remoteFolder.endsWith(u'/') ? batch.remoteFolder : batch.remoteFolder + u'/';
    return remotePath.startsWith(prefix) ? remotePath.mid(prefix.size()) : remotePath;
}

} // namespace

FolderBatchesView::FolderBatchesView(const ViewEnvironment &environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("FolderBatchesView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeDivider(this));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 4, 8, 4);
    auto *title = new QLabel(tr("Folders"), this);
    title->setFont(TextStyle::headline(font()));
    title->setTextFormat(Qt::PlainText);
    header->addWidget(title);
    header->addStretch();
    m_clear = new QPushButton(tr("Clear Finished"), this);
    m_clear->setFlat(true);
    // Keeps Return from pressing the button should the view stand in a dialog.
    m_clear->setAutoDefault(false);
    header->addWidget(m_clear);
    layout->addLayout(header);
    layout->addWidget(makeDivider(this));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    auto *content = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(content);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The stretch stays the last item and pushes the rows to the top; handleBatchAdded() counts on
    // it when it inserts.
    m_rowsLayout->addStretch();
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll);

    FolderTransfers &folders = m_environment.folderTransfers;
    connect(m_clear, &QPushButton::clicked, &folders, &FolderTransfers::clearFinished);
    connect(&folders, &FolderTransfers::batchAdded, this, &FolderBatchesView::handleBatchAdded);
    connect(&folders, &FolderTransfers::batchChanged, this, &FolderBatchesView::handleBatchChanged);
    connect(&folders, &FolderTransfers::batchesRemoved, this, &FolderBatchesView::rebuildRows);
    connect(&folders, &FolderTransfers::answerNeeded, this, &FolderBatchesView::ask);
    connect(
        &folders, &FolderTransfers::batchFinished, this, &FolderBatchesView::handleBatchFinished);
    // Shows batches that were there before the view was, and hides the view if there are none.
    rebuildRows();
}

QMessageBox *FolderBatchesView::openQuestion() const
{
    // The pointer is a QPointer and turns null when the closed box is deleted, so this gives null
    // once a question has been answered.
    return m_question;
}

QString FolderBatchesView::removalQuestion(const TransferBatch &batch)
{
    const QString files = countedText(batch.removalFiles, tr("1 file"), tr("%1 files"));
    const QString folders = countedText(batch.removalFolders, tr("1 folder"), tr("%1 folders"));
    // Several roots have no common name, so they are counted: 3 roots holding 12 files and no
    // folders read "Delete 3 items and the 12 files they hold?". A count of zero is left out of
    // the sentence.
    if (batch.removalRoots > 1) {
        const QString items = countedText(batch.removalRoots, tr("1 item"), tr("%1 items"));
        if (batch.removalFiles > 0 && batch.removalFolders > 0)
            return tr("Delete %1 and the %2 in %3 they hold?").arg(items, files, folders);
        if (batch.removalFiles > 0 || batch.removalFolders > 0)
            return tr("Delete %1 and the %2 they hold?")
                .arg(items, batch.removalFiles > 0 ? files : folders);
        return tr("Delete %1?").arg(items);
    }
    // With a single root its name is used: "old" with no files and 2 folders inside gives "Delete
    // "old" and its 2 folders?", and an empty one just "Delete "old"?".
    if (batch.removalFiles > 0 && batch.removalFolders > 0)
        return tr("Delete \"%1\" and its %2 in %3?").arg(batch.name, files, folders);
    if (batch.removalFiles > 0)
        return tr("Delete \"%1\" and its %2?").arg(batch.name, files);
    if (batch.removalFolders > 0)
        return tr("Delete \"%1\" and its %2?").arg(batch.name, folders);
    return tr("Delete \"%1\"?").arg(batch.name);
}

void FolderBatchesView::handleBatchAdded(int index)
{
    const TransferBatch &batch = m_environment.folderTransfers.batches().at(index);
    auto *row = new FolderBatchRow(batch, this);
    FolderTransfers &folders = m_environment.folderTransfers;
    // The row's signals carry the batch id, so they can go directly to FolderTransfers.
    connect(row, &FolderBatchRow::cancelRequested, &folders, &FolderTransfers::cancel);
    connect(row, &FolderBatchRow::retryRequested, &folders, &FolderTransfers::retry);
    connect(row, &FolderBatchRow::filesRequested, this, &FolderBatchesView::showFiles);
    // count() - 1 is the place of the closing stretch, so the row lands below the earlier rows and
    // above the stretch. The row is also appended to m_rows, which matches batches() as long as
    // new batches are added at the end.
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
    m_rows.append(row);
    updateVisibility();
    // A batch just started is the one to watch: scrolled to once the rows are laid out anew.
    QMetaObject::invokeMethod(
        this,
        [this, shown = QPointer<FolderBatchRow>(row)] {
            // The call runs from the event loop, and rebuildRows() may have deleted the row by
            // then; the QPointer is null in that case. After a rebuild the queued calls run in
            // order, so the last row is the one left in view.
            if (shown)
                m_scroll->ensureWidgetVisible(shown, 0, 0);
        },
        Qt::QueuedConnection);
}

void FolderBatchesView::handleBatchChanged(int index)
{
    // A change reported for a batch that has no row yet is passed over; its row takes the current
    // state when it is added.
    if (index < m_rows.size())
        m_rows[index]->setBatch(m_environment.folderTransfers.batches().at(index));
    updateVisibility();
}

void FolderBatchesView::rebuildRows()
{
    // Deleting a widget also takes it out of its layout, so only the stretch remains in
    // m_rowsLayout.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (int i = 0; i < m_environment.folderTransfers.batches().size(); ++i)
        handleBatchAdded(i);
    // Needed for an empty list: the loop then adds nothing, and the view would stay visible.
    updateVisibility();
}

void FolderBatchesView::updateVisibility()
{
    const QList<TransferBatch> &batches = m_environment.folderTransfers.batches();
    setVisible(!batches.isEmpty());
    // Clearing is offered as soon as one batch is finished, even while others are running.
    m_clear->setEnabled(std::any_of(batches.cbegin(), batches.cend(),
        [](const TransferBatch &batch) { return batch.isFinished(); }));
}

void FolderBatchesView::ask(const QUuid &id)
{
    const TransferBatch *batch = m_environment.folderTransfers.batch(id);
    // The batch may be gone by the time its question is handled.
    if (!batch)
        return;
    if (batch->kind == TransferBatch::Kind::removal)
        askAboutRemoval(*batch);
    else
        askAboutExistingFiles(*batch);
}

void FolderBatchesView::askAboutExistingFiles(const TransferBatch &batch)
{
    // The batch must have at least one conflict. The box describes the first one, and the answer
    // applies to the others as well only if the check box says so.
    const TransferBatch::Conflict &conflict = batch.conflicts.first();
    auto *alert = new QMessageBox(QMessageBox::Question, tr("File Exists"),
        tr("\"%1\" exists already.").arg(pathInBatch(batch, conflict.remotePath)),
        QMessageBox::NoButton, window());
    alert->setObjectName(QStringLiteral("existingFilesQuestion"));
    alert->setTextFormat(Qt::PlainText);
    QStringList details;
    // The sizes are left out when the size of the existing file is not known.
    if (conflict.existingBytes)
        details.append(tr("The existing file has %1, the new one %2.")
                           .arg(formatByteCount(*conflict.existingBytes),
                               formatByteCount(conflict.sourceBytes)));
    if (conflict.canResume)
        details.append(tr("Resume keeps the existing part and adds the rest."));
    // Five conflicts make this 4: the first is named in the text, the other four are only counted.
    // With a single conflict neither the count nor the check box appears.
    const qsizetype more = batch.conflicts.size() - 1;
    if (more > 0)
        details.append(countedText(more, tr("1 more file of \"%2\" exists already."),
            tr("%1 more files of \"%2\" exist already."))
                           .arg(batch.name));
    alert->setInformativeText(details.join(u' '));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    QPushButton *replace = alert->addButton(tr("Replace"), QMessageBox::DestructiveRole);
    QPushButton *resume = nullptr;
    if (conflict.canResume)
        resume = alert->addButton(tr("Resume"), QMessageBox::ActionRole);
    QPushButton *skip = alert->addButton(tr("Skip"), QMessageBox::AcceptRole);
    QPushButton *cancel = alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setToolTip(tr("Stop the whole folder transfer"));
    // Return skips the file, which leaves the existing one as it is. Escape acts as Cancel and so
    // stops the whole batch.
    alert->setDefaultButton(skip);
    alert->setEscapeButton(cancel);
    if (more > 0) {
        auto *applyToRemaining = new QCheckBox(tr("Apply to all remaining conflicts"), alert);
        applyToRemaining->setObjectName(QStringLiteral("applyToRemaining"));
        applyToRemaining->setChecked(true);
        alert->setCheckBox(applyToRemaining);
    }
    FolderTransfers &folders = m_environment.folderTransfers;
    // The id is copied because the box returns at once from open(): the batch reference belongs to
    // a list that can change before a button is clicked.
    const QUuid id = batch.id;
    connect(alert, &QMessageBox::buttonClicked, &folders,
        [&folders, alert, id, replace, resume, skip](QAbstractButton *button) {
            // Without a check box this is false, and the answer counts for the one conflict shown.
            const bool toRemaining = alert->checkBox() && alert->checkBox()->isChecked();
            if (button == replace)
                folders.resolveConflict(id, TransferBatch::ConflictAnswer::replace, toRemaining);
            else if (resume && button == resume)
                folders.resolveConflict(id, TransferBatch::ConflictAnswer::resume, toRemaining);
            else if (button == skip)
                folders.resolveConflict(id, TransferBatch::ConflictAnswer::skip, toRemaining);
            else
                folders.cancel(id);
        });
    m_question = alert;
    alert->open();
}

void FolderBatchesView::askAboutRemoval(const TransferBatch &batch)
{
    auto *alert = new QMessageBox(QMessageBox::Warning, tr("Delete"), removalQuestion(batch),
        QMessageBox::NoButton, window());
    alert->setObjectName(QStringLiteral("treeRemovalQuestion"));
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(tr("This cannot be undone."));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    QPushButton *remove = alert->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    QPushButton *cancel = alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Return nor Escape starts a
    // deletion.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    FolderTransfers &folders = m_environment.folderTransfers;
    const QUuid id = batch.id;
    connect(alert, &QMessageBox::buttonClicked, &folders,
        [&folders, id, remove](QAbstractButton *button) {
            // Whatever is not Delete cancels the batch, so it does not go on waiting for an
            // answer.
            if (button == remove)
                folders.confirmRemoval(id);
            else
                folders.cancel(id);
        });
    m_question = alert;
    alert->open();
}

void FolderBatchesView::showFiles(const QUuid &id)
{
    if (!m_environment.folderTransfers.batch(id))
        return;
    BatchFilesDialog *dialog = nullptr;
    // The dialogs are children of the window, so a search there finds one already open for this
    // batch; it is then raised instead of a second one being made.
    for (auto *open : window()->findChildren<BatchFilesDialog *>())
        if (open->batchId() == id)
            dialog = open;
    if (!dialog) {
        dialog = new BatchFilesDialog(
            m_environment.folderTransfers, m_environment.transferManager, id, window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Not modal: the list follows the batch while the window is used.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void FolderBatchesView::handleBatchFinished(const QUuid &id)
{
    const TransferBatch *batch = m_environment.folderTransfers.batch(id);
    // A download leaves the remote folder as it was, so there is nothing to list again.
    if (!batch || batch->kind == TransferBatch::Kind::download)
        return;
    // A deletion or an upload changed the folder shown; its new state is listed.
    SessionManager &session = m_environment.session;
    // The paths are compared as they are: after a batch in "/site" the listing is refreshed if
    // "/site" is shown, but not if "/site/img" is.
    if (session.isConnected() && session.currentPath() == batch->remoteFolder)
        session.refresh();
}

} // namespace Orvanta
