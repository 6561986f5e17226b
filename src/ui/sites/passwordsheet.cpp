/*
 * Asks for one password and reports it through passwordGiven, leaving storing and connecting to
 * the receiver. The constructor builds the whole form. Connect, which Enter also presses, emits
 * the signal; Cancel closes the sheet without it.
 */
#include "ui/sites/passwordsheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Orvanta {

PasswordSheet::PasswordSheet(const Site &site, bool canRemember, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordSheet"));
    setWindowTitle(tr("Password"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    // Both values go in through one arg call, so a user name that holds "%2" is not itself
    // replaced.
    auto *question
        = new QLabel(tr("Enter the password of \"%1\" on %2.").arg(site.username, site.name), this);
    question->setObjectName(QStringLiteral("question"));
    // Markup in a site or user name is shown as typed.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    layout->addWidget(question);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(tr("Password"));
    layout->addWidget(m_password);
    if (canRemember) {
        m_remember = new QCheckBox(tr("Remember in the keyring"), this);
        m_remember->setObjectName(QStringLiteral("remember"));
        layout->addWidget(m_remember);
    } else {
        auto *note = new QLabel(tr("No secret service answers, so the password cannot be kept: "
                                   "Orvanta holds it until it quits."),
            this);
        note->setObjectName(QStringLiteral("sessionOnlyNote"));
        note->setWordWrap(true);
        note->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(note);
    }
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton *connectButton = buttons->addButton(tr("Connect"), QDialogButtonBox::AcceptRole);
    connectButton->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // m_remember stays null when the box was not offered, which counts as not remembering. The
        // signal goes out before accept(), because closing the sheet also schedules its deletion.
        // An empty password is passed on too.
        Q_EMIT passwordGiven(m_password->text(), m_remember && m_remember->isChecked());
        accept();
    });
}

} // namespace Orvanta
