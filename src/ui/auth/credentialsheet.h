#pragma once

#include <QDialog>
#include <QList>

#include "session/credentialrequests.h"

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace Orvanta {

/// @brief The sheet in which the user answers a question the engine asks while it logs in:
/// a key's passphrase (with the choice to keep it in the secret store), a password, or the
/// prompts of a keyboard-interactive round, one field each, with the server's name,
/// instruction and prompt texts shown as plain text. A prompt the server does not want
/// echoed is typed as a password. Return continues with what is typed; the sheet announces
/// the answer or the decline and closes.
class CredentialSheet final : public QDialog
{
    Q_OBJECT

public:
    CredentialSheet(const QString &siteName, const CredentialRequest &request, QWidget *parent);

    /// The answer fields, in the order of the answers.
    const QList<QLineEdit *> &fields() const { return m_fields; }
    /// Null unless a passphrase is asked.
    QCheckBox *keepBox() const { return m_keep; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void answered(const QList<QString> &answers, bool keep);
    void declined();

private:
    QLineEdit *addField(const QString &label, bool echo);

    QList<QLineEdit *> m_fields;
    QFormLayout *m_form = nullptr;
    QCheckBox *m_keep = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace Orvanta
