/*
 * Shows file dialogs without blocking and passes each answer to a callback. Both choosers take a
 * prepared dialog from makeDialog, set its mode, attach the callback through answerWhenFinished
 * and only then open it. The folder of an accepted answer goes into BrowserSettings, where the
 * next dialog starts.
 */
#include "ui/dialogprovider.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "ui/browsersettings.h"

namespace Orvanta {

namespace {

QFileDialog *makeDialog(QWidget *parent)
{
    auto *dialog = new QFileDialog(parent);
    // Nobody keeps the pointer: the dialog frees itself once closed, and the lambda connected to
    // it goes with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setDirectory(BrowserSettings::lastLocalFolder());
    return dialog;
}

/// Hands the dialog's answer to the handler; @p folderOf gives the folder to remember.
void answerWhenFinished(QFileDialog *dialog, DialogProvider::LocationHandler handler,
    QString (*folderOf)(const QString &chosen))
{
    // finished comes for accepting and for cancelling alike, so this one connection covers both
    // outcomes.
    QObject::connect(dialog, &QFileDialog::finished, dialog,
        [dialog, handler = std::move(handler), folderOf](int result) {
            const QStringList files = dialog->selectedFiles();
            if (result != QDialog::Accepted || files.isEmpty()) {
                handler(std::nullopt);
                return;
            }
            // Stored before the handler runs, so a handler that opens another dialog already
            // starts in this folder.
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
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(proposedName);
    // The chosen path names a file, so its parent is remembered: "/home/a/x.txt" leaves "/home/a".
    // chooseFolder remembers the chosen folder itself.
    answerWhenFinished(dialog, std::move(handler),
        [](const QString &chosen) { return QFileInfo(chosen).absolutePath(); });
    dialog->open();
}

void StandardDialogProvider::chooseFolder(QWidget *parent, LocationHandler handler)
{
    QFileDialog *dialog = makeDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    answerWhenFinished(dialog, std::move(handler),
        [](const QString &chosen) { return QDir(chosen).absolutePath(); });
    dialog->open();
}

} // namespace Orvanta
