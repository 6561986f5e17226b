#include "ui/browser/newfoldersheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/textrules.h"

namespace Orvanta {

namespace {

constexpr int sheetWidth = 320;

} // namespace

NewFolderSheet::NewFolderSheet(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewFolderSheet"));
    setWindowTitle(tr("New Folder"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setupLayout();
    updateCreateButton();
}

std::optional<QString> NewFolderSheet::folderName(const QString &text)
{
    const QString name = trimHorizontalWhitespace(text);
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return std::nullopt;
    return name;
}

void NewFolderSheet::setupLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);

    auto *prompt = new QLabel(tr("Enter a name for the new folder"), this);
    prompt->setObjectName(QStringLiteral("prompt"));
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    prompt->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(prompt);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("name"));
    m_field->setPlaceholderText(tr("Name"));
    m_field->setAccessibleName(tr("Folder name"));
    layout->addWidget(m_field);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    layout->addWidget(m_problem);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(tr("Cancel"), this);
    m_createButton = new QPushButton(tr("Create"), this);
    for (QPushButton *button : {cancel, m_createButton}) {
        // Return belongs to the field, so neither button is a default button.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_createButton);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_createButton, &QPushButton::clicked, this, &NewFolderSheet::performCreate);
    connect(m_field, &QLineEdit::returnPressed, this, &NewFolderSheet::performCreate);
    connect(m_field, &QLineEdit::textChanged, this, &NewFolderSheet::updateCreateButton);
}

void NewFolderSheet::updateCreateButton()
{
    const QString text = m_field->text();
    const bool acceptable = folderName(text).has_value();
    m_createButton->setEnabled(acceptable);
    // Nothing typed yet is no mistake; a name no folder can have says why.
    m_problem->setText(acceptable || trimHorizontalWhitespace(text).isEmpty()
            ? QString()
            : (text.contains(u'/') ? tr("A folder name cannot contain \"/\".")
                                   : tr("\".\" and \"..\" are not folder names.")));
    m_problem->setVisible(!m_problem->text().isEmpty());
    fitHeight();
    // The field has the keyboard, so it is the one to tell a screen reader why Create is off.
    m_field->setAccessibleDescription(m_problem->text());
}

void NewFolderSheet::fitHeight()
{
    // The width is fixed and the height follows the wrapped texts; a layout that fixed the
    // size itself would shrink the width to the prompt's own guess, and the title with it.
    QLayout *content = layout();
    setFixedSize(sheetWidth,
        content->hasHeightForWidth() ? content->totalHeightForWidth(sheetWidth)
                                     : content->totalSizeHint().height());
}

void NewFolderSheet::performCreate()
{
    const std::optional<QString> name = folderName(m_field->text());
    if (!name)
        return;
    accept();
    Q_EMIT createRequested(*name);
}

} // namespace Orvanta
