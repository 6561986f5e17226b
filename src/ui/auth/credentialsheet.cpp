/*
 * Builds a window-modal dialog out of one credential request and hands back what was typed. The
 * alternative the request holds decides first the texts, in wordingFor, and then the fields, in
 * the constructor, so both places must know the same alternatives. addField appends to m_fields in
 * the order shown and the confirm button reads the list back in that order, so an answer's index
 * matches its prompt's index. Both buttons emit their signal before they close the dialog.
 */
#include "ui/auth/credentialsheet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

constexpr int textWidth = 420;

// A QLabel guesses the text format by default, so a site named "<b>x</b>" would lose its tags; the
// fixed format shows them as typed.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

struct Wording
{
    QString title;
    QString heading;
    QString detail;
};

// The detail may come back empty, as for a round without an instruction; the constructor then
// leaves out the second label.
Wording wordingFor(const QString &siteName, const CredentialRequest &request)
{
    if (const auto *passphrase = std::get_if<KeyPassphraseRequest>(&request))
        return {CredentialSheet::tr("Key Passphrase"),
            passphrase->previousAnswerRefused
                ? CredentialSheet::tr("That passphrase did not open the key. Try again.")
                : CredentialSheet::tr("Enter the passphrase of your key for \u201c%1\u201d.")
                      .arg(siteName),
            passphrase->keyFile};
    if (const auto *password = std::get_if<PasswordRequest>(&request))
        return {CredentialSheet::tr("Password"),
            password->previousAnswerRefused
                ? CredentialSheet::tr("The server refused that password. Try again.")
                : CredentialSheet::tr("Enter the password for \u201c%1\u201d.").arg(siteName),
            password->username + u'@' + password->host};
    // std::get throws when the request holds something else, so a further alternative needs its
    // own branch above this line.
    const auto &round = std::get<KeyboardInteractiveRequest>(request);
    return {CredentialSheet::tr("Log In"),
        round.name.isEmpty() ? CredentialSheet::tr("The server \u201c%1\u201d asks:").arg(siteName)
                             : round.name,
        round.instruction};
}

} // namespace

CredentialSheet::CredentialSheet(
    const QString &siteName, const CredentialRequest &request, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CredentialSheet"));
    setWindowModality(Qt::WindowModal);
    // accept() and reject() delete the sheet as well, so a pointer to it or to its fields must not
    // be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    const Wording wording = wordingFor(siteName, request);
    setWindowTitle(wording.title);
    auto *layout = new QVBoxLayout(this);
    // The sheet takes its size from the layout and cannot be resized by hand; the heading's
    // minimum width keeps the wrapped texts from becoming narrow.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(10);
    // The site's name and everything the server sends are shown as they are, never as markup.
    QLabel *heading = plainLabel(wording.heading, this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setMinimumWidth(textWidth);
    heading->setFont(TextStyle::headline(font()));
    layout->addWidget(heading);
    if (!wording.detail.isEmpty()) {
        QLabel *detail = plainLabel(wording.detail, this);
        detail->setObjectName(QStringLiteral("detail"));
        TextStyle::setSecondary(detail);
        layout->addWidget(detail);
    }

    m_form = new QFormLayout;
    layout->addLayout(m_form);
    if (std::holds_alternative<KeyPassphraseRequest>(request)) {
        addField(tr("Passphrase:"), false);
        m_keep = new QCheckBox(tr("Keep the passphrase in the secret store"), this);
        m_keep->setObjectName(QStringLiteral("keep"));
        m_form->addRow(QString(), m_keep);
    } else if (std::holds_alternative<PasswordRequest>(request)) {
        addField(tr("Password:"), false);
    } else {
        // A round may bring no prompts: no field is added then, and Continue answers with an empty
        // list.
        for (const KeyboardInteractiveRequest::Prompt &prompt :
            std::get<KeyboardInteractiveRequest>(request).prompts)
            addField(prompt.text, prompt.echo);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Push buttons in a dialog are auto-default, so Return with the focus on Cancel would press
    // it. With this off, Return goes to Continue.
    m_cancel->setAutoDefault(false);
    m_confirm = new QPushButton(tr("Continue"), this);
    m_confirm->setObjectName(QStringLiteral("continue"));
    m_confirm->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        Q_EMIT declined();
        reject();
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        QList<QString> answers;
        for (const QLineEdit *field : std::as_const(m_fields))
            answers.append(field->text());
        // m_keep is null unless a passphrase is asked, so it is tested first and other requests
        // report false.
        Q_EMIT answered(answers, m_keep && m_keep->isChecked());
        accept();
    });
}

QLineEdit *CredentialSheet::addField(const QString &label, bool echo)
{
    auto *field = new QLineEdit(this);
    // The size before the append is the field's index: the first field is "answer0", the second
    // "answer1".
    field->setObjectName(QStringLiteral("answer%1").arg(m_fields.size()));
    field->setEchoMode(echo ? QLineEdit::Normal : QLineEdit::Password);
    auto *name = plainLabel(label, this);
    name->setBuddy(field);
    field->setAccessibleName(label);
    m_form->addRow(name, field);
    m_fields.append(field);
    return field;
}

} // namespace Orvanta
