/*
 * Lists the applications registered for a file's type and starts the chosen one on it. The
 * constructor resolves the type, fills m_applications and mirrors it row by row in m_list, so a
 * row number is also an index into m_applications. The Open button and activating a row both end
 * in launchChosen, which starts a detached process and closes the dialog.
 */
#include "ui/editing/applicationchooser.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace Orvanta {

ApplicationChooser::ApplicationChooser(const QString &path, QWidget *parent)
    : QDialog(parent)
    , m_path(path)
{
    setObjectName(QStringLiteral("ApplicationChooser"));
    setWindowTitle(tr("Open With"));
    setWindowModality(Qt::WindowModal);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList types {type.name()};
    // Ancestor types widen the search: a C source file, text/x-csrc, also finds the applications
    // registered for text/plain.
    types += type.allAncestors();
    m_applications = DesktopApplications::forTypes(
        types, QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(
        tr("Choose an application to open \"%1\":").arg(QFileInfo(path).fileName()), this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(tr("Applications"));
    for (const DesktopApplications::Application &application : m_applications)
        m_list->addItem(application.name);
    // This row is only a message and has no entry in m_applications. Row 0 is then not below size
    // 0, so the range checks keep Open disabled and launchChosen idle.
    if (m_applications.isEmpty())
        m_list->addItem(tr("No application is registered for %1.").arg(type.comment()));
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_open = buttons->addButton(tr("Open"), QDialogButtonBox::AcceptRole);
    m_open->setEnabled(false);
    layout->addWidget(buttons);
    connect(m_list, &QListWidget::currentRowChanged, this,
        [this](int row) { m_open->setEnabled(row >= 0 && row < m_applications.size()); });
    connect(m_list, &QListWidget::itemActivated, this, &ApplicationChooser::launchChosen);
    connect(buttons, &QDialogButtonBox::accepted, this, &ApplicationChooser::launchChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ApplicationChooser::launchChosen()
{
    const int row = m_list->currentRow();
    // Activating a row bypasses the Open button, so the range is checked again here.
    if (row < 0 || row >= m_applications.size())
        return;
    const DesktopApplications::Application &application = m_applications[row];
    // The file goes in as an argument of its own, never through a shell.
    QStringList command = DesktopApplications::commandFor(application.exec, m_path);
    // The first element is the program and the rest stay behind as its arguments. An empty command
    // yields an empty program, which is reported like a failed start.
    const QString program = command.isEmpty() ? QString() : command.takeFirst();
    if (program.isEmpty() || !QProcess::startDetached(program, command)) {
        // The alert belongs to the chooser's parent, because the chooser itself closes right
        // below, whether or not the start succeeded.
        auto *alert = new QMessageBox(QMessageBox::Warning, tr("Cannot Open"),
            tr("Could not start %1.").arg(application.name), QMessageBox::Ok, parentWidget());
        alert->setTextFormat(Qt::PlainText);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->open();
    }
    accept();
}

} // namespace Orvanta
