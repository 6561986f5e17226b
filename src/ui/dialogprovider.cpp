#include "ui/dialogprovider.h"

#include <QFileDialog>

namespace Orvanta {

DialogProvider::~DialogProvider() = default;

void StandardDialogProvider::chooseSaveLocation(
    QWidget *parent, const QString &proposedName, SaveLocationHandler handler)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->selectFile(proposedName);
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, handler = std::move(handler)](int result) {
            const QStringList files = dialog->selectedFiles();
            if (result == QDialog::Accepted && !files.isEmpty())
                handler(files.constFirst());
            else
                handler(std::nullopt);
        });
    dialog->open();
}

} // namespace Orvanta
