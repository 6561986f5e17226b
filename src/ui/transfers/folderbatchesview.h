#pragma once

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "ui/shell/viewenvironment.h"

class QMessageBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace Orvanta {

class FolderBatchRow;
struct TransferBatch;

/// @brief The folder transfers and tree deletions above the transfer panel, one row each,
/// while there are any. Asks the batches' questions: what to do with files that exist
/// already, once per batch, and whether to delete a counted tree, with its numbers. Refreshes
/// the listing when a batch changed the folder shown.
class FolderBatchesView final : public QWidget
{
    Q_OBJECT

public:
    FolderBatchesView(const ViewEnvironment &environment, QWidget *parent = nullptr);

    QList<FolderBatchRow *> rows() const { return m_rows; }
    QPushButton *clearButton() const { return m_clear; }
    /// The question open for a batch, if any.
    QMessageBox *openQuestion() const;

    /// "Delete "site" and its 1,204 files in 87 folders?"
    static QString removalQuestion(const TransferBatch &batch);

private:
    void handleBatchAdded(int index);
    void handleBatchChanged(int index);
    void rebuildRows();
    void ask(const QUuid &id);
    void askAboutExistingFiles(const TransferBatch &batch);
    void askAboutRemoval(const TransferBatch &batch);
    void showFiles(const QUuid &id);
    void handleBatchFinished(const QUuid &id);
    void updateVisibility();

    ViewEnvironment m_environment;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<FolderBatchRow *> m_rows;
    QPushButton *m_clear = nullptr;
    QPointer<QMessageBox> m_question;
};

} // namespace Orvanta
