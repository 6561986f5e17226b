#pragma once

#include <QDialog>

#include "properties/propertiesmodel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Orvanta {

/// @brief The properties of one listed entry: name, path, size, modification time, owner
/// and group where the server gives them, and the permissions as nine check boxes beside
/// their octal value, both editable and kept in step by the model. OK applies the change
/// (nothing is sent when nothing changed); for a folder, "Apply to everything inside" keeps
/// the dialog open for the work's progress and its report.
class PropertiesDialog final : public QDialog
{
    Q_OBJECT

public:
    /// Takes @p model as its child.
    PropertiesDialog(PropertiesModel *model, QWidget *parent = nullptr);

    PropertiesModel *model() const { return m_model; }
    QCheckBox *permissionBox(PermissionClass who, PermissionAccess access) const;
    /// While the work inside a folder runs, stops it instead (the report follows).
    void reject() override;

private:
    void setupLayout();
    QWidget *makeDetails();
    QWidget *makePermissions();
    void showMode();
    void showOctalText();
    void showState();
    void showReport();

    PropertiesModel *m_model;
    QCheckBox *m_boxes[3][3] = {};
    QLineEdit *m_octal = nullptr;
    QLabel *m_modeNote = nullptr;
    QCheckBox *m_appliesInside = nullptr;
    QLabel *m_progress = nullptr;
    QLabel *m_report = nullptr;
    QPlainTextEdit *m_failures = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace Orvanta
