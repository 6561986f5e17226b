#pragma once

#include <QDialog>

#include "sites/site.h"

class QCheckBox;
class QLineEdit;

namespace Orvanta {

/// @brief The sheet that asks for a site's password when none is stored, before connecting.
/// "Remember" is offered only while a secret service can keep it; otherwise the password
/// is held for this run only, and the sheet says so.
class PasswordSheet final : public QDialog
{
    Q_OBJECT

public:
    PasswordSheet(const Site &site, bool canRemember, QWidget *parent);

    QLineEdit *passwordField() const { return m_password; }
    /// Null when the password cannot be remembered.
    QCheckBox *rememberBox() const { return m_remember; }

Q_SIGNALS:
    void passwordGiven(const QString &password, bool remember);

private:
    QLineEdit *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
};

} // namespace Orvanta
