#pragma once

#include <optional>
#include <utility>

#include <QDialog>
#include <QUuid>

#include "folders/transferbatch.h"
#include "ui/transfers/transferlist.h"

class QLabel;
class QPlainTextEdit;

namespace Orvanta {

class FolderTransfers;
class TransferManager;

/// @brief The files of one folder transfer, live: where the batch is, a row per file with
/// the controls of the transfer panel (files the walk finds later appear as they are
/// queued), and under them what was skipped and refused, with the reasons. Closes when its
/// batch is cleared.
class BatchFilesDialog final : public QDialog
{
    Q_OBJECT

public:
    BatchFilesDialog(FolderTransfers &folderTransfers, TransferManager &transferManager,
        const QUuid &batchId, QWidget *parent = nullptr);

    const QUuid &batchId() const { return m_batchId; }
    TransferList *list() const { return m_list; }
    QLabel *statusLabel() const { return m_status; }
    /// What was left out, one line each, as plain text.
    QPlainTextEdit *leftOut() const { return m_leftOut; }

    /// "/site/a.txt — skipped: Exists already; skipped", one line per entry left out.
    static QString leftOutText(const TransferBatch &batch);

private:
    void showBatch(const TransferBatch &batch);
    void handleBatchChanged(int index);
    void handleBatchesRemoved();

    FolderTransfers &m_folderTransfers;
    QUuid m_batchId;
    QLabel *m_status = nullptr;
    TransferList *m_list = nullptr;
    QLabel *m_leftOutTitle = nullptr;
    QPlainTextEdit *m_leftOut = nullptr;
    /// What the text was last written from.
    std::optional<std::pair<QList<TransferBatch::LeftItem>, QList<TransferBatch::LeftItem>>>
        m_shownLeftOut;
};

} // namespace Orvanta
