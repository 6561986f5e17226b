#pragma once

#include <QDialog>
#include <QList>

#include "editing/desktopapplications.h"

class QListWidget;
class QPushButton;

namespace Orvanta {

/// @brief "Open With…" where no desktop portal offers its chooser: the applications the
/// desktop's entries register for the file's type (and the types it belongs to), by name;
/// Open starts the chosen one on the file.
class ApplicationChooser final : public QDialog
{
    Q_OBJECT

public:
    ApplicationChooser(const QString &path, QWidget *parent = nullptr);

    const QList<DesktopApplications::Application> &applications() const { return m_applications; }

private:
    void launchChosen();

    QString m_path;
    QList<DesktopApplications::Application> m_applications;
    QListWidget *m_list = nullptr;
    QPushButton *m_open = nullptr;
};

} // namespace Orvanta
