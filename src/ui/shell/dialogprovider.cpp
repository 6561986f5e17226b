/*
 * Asks the user through window-modal Qt dialogs and hands the answer to a callback. Each request
 * builds a dialog, connects its finished signal to the handler, opens it and returns without
 * waiting. The three file dialogs share makeDialog() and one remembered folder, which an accepted
 * choice updates. Dialogs delete themselves on closing, so no method keeps a pointer to one.
 */
#include "ui/shell/dialogprovider.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "ui/browser/browsersettings.h"
#include "ui/editing/fileopener.h"

namespace Orvanta {

namespace {

QFileDialog *makeDialog(QWidget *parent)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setDirectory(BrowserSettings::lastLocalFolder());
    return dialog;
}

/// Hands the dialog's answer to the handler; @p folderOf gives the folder to remember.
void answerWhenFinished(QFileDialog *dialog, DialogProvider::LocationHandler handler,
    QString (*folderOf)(const QString &chosen))
{
    // The handler is moved into the connection, which outlives the call that asked.
    QObject::connect(dialog, &QFileDialog::finished, dialog,
        [dialog, handler = std::move(handler), folderOf](int result) {
            const QStringList files = dialog->selectedFiles();
            // An accepted dialog without a file counts as cancelled, and the remembered folder
            // stays as it was.
            if (result != QDialog::Accepted || files.isEmpty()) {
                handler(std::nullopt);
                return;
            }
            // Stored before the handler runs, so a dialog opened from within the handler already
            // starts there.
            BrowserSettings::setLastLocalFolder(folderOf(files.constFirst()));
            handler(files.constFirst());
        });
}

} // namespace

DialogProvider::~DialogProvider() = default;

void StandardDialogProvider::chooseSaveLocation(
    QWidget *parent, const QString &proposedName, SaveLocationHandler handler)
{
    QFileDialog *dialog = makeDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Allows a name that does not exist yet, as a new download needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(proposedName);
    // Remembers the folder around the file: "/home/me/a.txt" gives "/home/me".
    answerWhenFinished(dialog, std::move(handler),
        [](const QString &chosen) { return QFileInfo(chosen).absolutePath(); });
    dialog->open();
}

void StandardDialogProvider::chooseFolder(
    QWidget *parent, const QString &title, LocationHandler handler)
{
    QFileDialog *dialog = makeDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // After the mode, which would otherwise name the dialog itself.
    dialog->setWindowTitle(title);
    // Here the chosen folder itself is remembered, not the one that holds it.
    answerWhenFinished(dialog, std::move(handler),
        [](const QString &chosen) { return QDir(chosen).absolutePath(); });
    dialog->open();
}

void StandardDialogProvider::chooseFiles(
    QWidget *parent, const QString &title, FilesHandler handler)
{
    QFileDialog *dialog = makeDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setWindowTitle(title);
    // Connected directly, since this handler takes a list and not a single path.
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, handler = std::move(handler)](int result) {
            // The result decides first, because a cancelled dialog can still have files selected.
            const QStringList files
                = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
            if (!files.isEmpty())
                BrowserSettings::setLastLocalFolder(QFileInfo(files.constFirst()).absolutePath());
            handler(files);
        });
    dialog->open();
}

void StandardDialogProvider::confirm(
    QWidget *parent, const Question &question, AnswerHandler handler)
{
    auto *box = new QMessageBox(
        QMessageBox::Question, question.title, question.text, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("confirmation"));
    // Names in the question are data, never markup.
    box->setTextFormat(Qt::PlainText);
    QPushButton *go = box->addButton(question.action, QMessageBox::AcceptRole);
    QPushButton *keep = box->addButton(QMessageBox::Cancel);
    // Cancel answers to both Enter and Escape, so going ahead takes a deliberate choice.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // The clicked button is compared, because the result code of a button with its own label has
    // no defined meaning.
    QObject::connect(box, &QMessageBox::finished, box,
        [box, go, handler = std::move(handler)] { handler(box->clickedButton() == go); });
    box->open();
}

void StandardDialogProvider::openLocalFile(
    QWidget *parent, const QString &path, bool chooseApplication)
{
    if (chooseApplication)
        FileOpener::chooseApplication(parent, path);
    else
        FileOpener::openInPreferredApplication(parent, path);
}

} // namespace Orvanta
