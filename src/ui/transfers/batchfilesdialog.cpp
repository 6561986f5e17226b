/*
 * Shows one folder batch and keeps it current through the signals of FolderTransfers. The batch is
 * held by id and looked up again on each signal, so no pointer into the batch list is kept. The
 * constructor builds the widgets, connects the signals and fills the dialog once; after that
 * showBatch() runs for each change of this batch. When batches are removed and the id is no longer
 * found, the dialog closes itself.
 */
#include "ui/transfers/batchfilesdialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common/countedtext.h"
#include "folders/foldertransfers.h"
#include "transfers/batchfiltermodel.h"
#include "transfers/transferlistmodel.h"
#include "ui/transfers/folderbatchrow.h"
#include "ui/transfers/transferlist.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

BatchFilesDialog::BatchFilesDialog(FolderTransfers &folderTransfers,
    TransferManager &transferManager, const QUuid &batchId, QWidget *parent)
    : QDialog(parent)
    , m_folderTransfers(folderTransfers)
    , m_batchId(batchId)
{
    setObjectName(QStringLiteral("batchFilesDialog"));
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("batchFilesStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    // The dialog has a list model of its own with the batch's filter on top; both are children of
    // the dialog and go with it.
    auto *rows = new BatchFilterModel(batchId, this);
    rows->setSourceModel(new TransferListModel(&transferManager, this));
    m_list = new TransferList(transferManager, rows, this);
    m_list->setObjectName(QStringLiteral("batchFiles"));
    m_list->setAccessibleName(tr("Files"));
    layout->addWidget(m_list, 3);

    m_leftOutTitle = new QLabel(tr("Skipped and refused"), this);
    m_leftOutTitle->setFont(TextStyle::headline(font()));
    m_leftOutTitle->setTextFormat(Qt::PlainText);
    layout->addWidget(m_leftOutTitle);
    m_leftOut = new QPlainTextEdit(this);
    m_leftOut->setObjectName(QStringLiteral("batchLeftOut"));
    m_leftOut->setReadOnly(true);
    m_leftOut->setAccessibleName(tr("Skipped and refused"));
    m_leftOutTitle->setBuddy(m_leftOut);
    layout->addWidget(m_leftOut, 1);

    // Close has the reject role, so a click on it arrives as rejected.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(560, 420);

    connect(&m_folderTransfers, &FolderTransfers::batchChanged, this,
        &BatchFilesDialog::handleBatchChanged);
    connect(&m_folderTransfers, &FolderTransfers::batchesRemoved, this,
        &BatchFilesDialog::handleBatchesRemoved);
    // The signals report later changes only, so the present state is shown here, once all the
    // widgets exist.
    if (const TransferBatch *batch = m_folderTransfers.batch(batchId))
        showBatch(*batch);
}

QString BatchFilesDialog::leftOutText(const TransferBatch &batch)
{
    QStringList lines;
    // Both values go in with one arg() call, so a "%2" inside a path is not taken for a place
    // marker.
    for (const TransferBatch::LeftItem &item : batch.skipped)
        lines.append(tr("%1 — skipped: %2").arg(item.path, item.reason));
    // Refusals under their reason, reasons in the order they first came: a destination that
    // cannot be written reads as one reason over its many paths, not the reason many times.
    QList<std::pair<QString, QStringList>> byReason;
    // Paths /a and /c refused for "Denied" and /b for "Disk full" give two groups: "Denied" with
    // /a and /c, then "Disk full" with /b.
    for (const TransferBatch::LeftItem &item : batch.refused) {
        auto group = std::find_if(byReason.begin(), byReason.end(),
            [&item](const auto &candidate) { return candidate.first == item.reason; });
        if (group == byReason.end())
            byReason.append({item.reason, {item.path}});
        else
            group->second.append(item.path);
    }
    for (const auto &[reason, paths] : std::as_const(byReason)) {
        // The count is filled in first; arg() then replaces the lowest marker left, which is %1 in
        // the singular text and %2 in the plural one.
        lines.append(
            countedText(paths.size(), tr("Refused, 1 item: %1"), tr("Refused, %1 items: %2"))
                .arg(reason));
        for (const QString &path : paths)
            lines.append(QStringLiteral("    ") + path);
    }
    return lines.join(u'\n');
}

void BatchFilesDialog::showBatch(const TransferBatch &batch)
{
    setWindowTitle(batch.name);
    m_status->setText(FolderBatchRow::statusText(batch));
    // A deletion has no files to list, only what it refused.
    m_list->setVisible(batch.kind != TransferBatch::Kind::removal);
    const bool anyLeftOut = !batch.skipped.isEmpty() || !batch.refused.isEmpty();
    m_leftOutTitle->setVisible(anyLeftOut);
    m_leftOut->setVisible(anyLeftOut);
    // Progress changes the batch many times a second; the text is written only when the
    // lists changed (unchanged copies share their data and compare at once).
    auto leftOut = std::pair(batch.skipped, batch.refused);
    // An empty optional differs from any value, so the first call writes the text even for two
    // empty lists. Skipping equal lists also keeps the reader's scroll position and selection,
    // which setPlainText() would reset.
    if (m_shownLeftOut != leftOut) {
        m_leftOut->setPlainText(leftOutText(batch));
        m_shownLeftOut = std::move(leftOut);
    }
}

void BatchFilesDialog::handleBatchChanged(int index)
{
    // The index must still be valid in batches() when the signal is handled.
    const TransferBatch &batch = m_folderTransfers.batches().at(index);
    if (batch.id == m_batchId)
        showBatch(batch);
}

void BatchFilesDialog::handleBatchesRemoved()
{
    // The signal does not say which batches went, so the id is looked up.
    if (!m_folderTransfers.batch(m_batchId))
        close();
}

} // namespace Orvanta
