/*
 * Shows the files being edited and lets the user reopen one or stop editing it. EditingListModel
 * feeds the list from the editing manager, and the selected row is used directly as the index for
 * the manager's fileAt, so the model must keep the manager's order. updateButtons derives both
 * buttons from the current row and the file's state whenever either changes. Stopping goes
 * straight to the manager unless changes would be lost, in which case a confirmation comes first.
 */
#include "ui/editing/editingwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "editing/editinglistmodel.h"
#include "editing/editingmanager.h"
#include "remote/namesegment.h"
#include "ui/shell/dialogprovider.h"

namespace Orvanta {

EditingWindow::EditingWindow(const ViewEnvironment &environment, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("EditingWindow"));
    setWindowTitle(tr("Editing"));
    m_model = new EditingListModel(*m_environment.editing, this);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(tr("Files opened from the server. Every save goes back to it."), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_list = new QListView(this);
    m_list->setAccessibleName(tr("Files being edited"));
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    m_open = new QPushButton(tr("Open"), this);
    m_stop = new QPushButton(tr("Stop Editing"), this);
    m_stop->setObjectName(QStringLiteral("stopEditing"));
    buttons->addStretch();
    buttons->addWidget(m_open);
    buttons->addWidget(m_stop);
    layout->addLayout(buttons);

    connect(m_stop, &QPushButton::clicked, this, &EditingWindow::stopSelected);
    connect(m_open, &QPushButton::clicked, this, [this] {
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid()) {
            const EditedFile &file = m_environment.editing->fileAt(current.row());
            // A file still downloading, or one without a local path, has nothing complete to open,
            // so the click does nothing.
            if (file.state != EditedFile::State::downloading && !file.localPath.isEmpty())
                m_environment.dialogs.openLocalFile(this, file.localPath, false);
        }
    });
    // The selection model exists only once setModel has run, so this connection must come after
    // it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &EditingWindow::updateButtons);
    // Removing a row can leave no current one, and a data change can end a download. Neither has
    // to move the current row, so currentChanged alone would leave the buttons stale.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &EditingWindow::updateButtons);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &EditingWindow::updateButtons);
    // Sets the starting state: without a current row both buttons are disabled.
    updateButtons();
    resize(460, 280);
}

void EditingWindow::updateButtons()
{
    const bool chosen = m_list->currentIndex().isValid();
    m_stop->setEnabled(chosen);
    // The row is looked up only when the index is valid, since an invalid index has row -1.
    m_open->setEnabled(chosen
        && m_environment.editing->fileAt(m_list->currentIndex().row()).state
            != EditedFile::State::downloading);
}

void EditingWindow::stopSelected()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    EditingManager &editing = *m_environment.editing;
    // A copy, not a reference, so the id and name used below do not depend on the manager's list
    // staying unchanged.
    const EditedFile file = editing.fileAt(current.row());
    if (!file.changesNotUploaded) {
        editing.stopEditing(file.id);
        return;
    }
    // The copy holds the only version of these changes.
    m_environment.dialogs.confirm(this,
        {tr("Stop Editing"),
            tr("\"%1\" has changes that are not on the server. Stop editing and delete them?")
                .arg(shownName(file.name())),
            tr("Stop Editing")},
        [&editing, id = file.id](bool confirmed) {
            // The file is named by its id, not its row: rows can shift while the question is open,
            // and the row could then mean another file.
            if (confirmed)
                editing.stopEditing(id);
        });
}

} // namespace Orvanta
