#pragma once

#include <functional>

#include <QDialog>

#include "sites/site.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace Orvanta {

/// @brief The sheet in which a site is created or edited. It edits copies of the site's
/// fields and a password, enables its confirm button only while the input can be saved,
/// and on confirming hands the finished site and the password to its save action, then
/// closes. It never touches the site store itself.
class SiteEditorView final : public QDialog
{
    Q_OBJECT

public:
    using SaveAction = std::function<void(const Site &site, const QString &password)>;

    SiteEditorView(const Site &site, bool isNew, const QString &initialPassword, SaveAction onSave,
        QWidget *parent);

private:
    void setupForm(QWidget *container, const QString &initialPassword);
    void setupButtons(QWidget *container);
    bool canSave() const;
    void updateConfirmButton();
    void save();

    Site m_site;
    SaveAction m_onSave;
    SiteColor m_selectedColor;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_confirm = nullptr;
    QButtonGroup *m_swatches = nullptr;
    bool m_isNew;
};

} // namespace Orvanta
