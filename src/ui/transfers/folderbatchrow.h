#pragma once

#include <QUuid>
#include <QWidget>

#include "folders/transferbatch.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace Orvanta {

/// @brief One folder transfer or tree deletion in the panel: its name, its site and local
/// folder (both ends in full in the tooltip), where it is (files and bytes done of the
/// total, or entries deleted), a bar, and Cancel, Retry and Files.
/// The row announces intent; its container talks to the model.
class FolderBatchRow final : public QWidget
{
    Q_OBJECT

public:
    explicit FolderBatchRow(const TransferBatch &batch, QWidget *parent = nullptr);

    const QUuid &batchId() const { return m_id; }
    void setBatch(const TransferBatch &batch);

    /// What the row says about the batch; its accessible description adds the tooltip.
    static QString statusText(const TransferBatch &batch);
    /// The site and the local folder: "Site · ~/Downloads".
    static QString placeText(const TransferBatch &batch);
    /// Both ends of a transfer batch in full, or the remote folder of a deletion.
    static QString bothEnds(const TransferBatch &batch);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *filesButton() const { return m_files; }
    QLabel *statusLabel() const { return m_status; }

Q_SIGNALS:
    void cancelRequested(const QUuid &id);
    void retryRequested(const QUuid &id);
    void filesRequested(const QUuid &id);

private:
    QUuid m_id;
    QLabel *m_name = nullptr;
    QLabel *m_place = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_files = nullptr;
};

} // namespace Orvanta
