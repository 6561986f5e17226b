#include "ui/browser/renamesheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/textrules.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

constexpr int sheetWidth = 320;

// The length of a file name without its last extension; a leading or trailing dot starts none.
qsizetype baseNameLength(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot < name.size() - 1 ? dot : name.size();
}

} // namespace

RenameSheet::RenameSheet(const QString &currentName, RemoteEntry::Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_currentName(currentName)
{
    setObjectName(QStringLiteral("RenameSheet"));
    setWindowTitle(tr("Rename"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setupLayout();
    selectName(kind);
    updateRenameButton();
}

QString RenameSheet::promptText() const
{
    return m_prompt;
}

void RenameSheet::setupLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);

    m_prompt = tr("Enter a new name for \"%1\"").arg(m_currentName);
    auto *prompt = new QLabel(m_prompt, this);
    prompt->setObjectName(QStringLiteral("prompt"));
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    prompt->setFont(TextStyle::subheadline(font()));
    TextStyle::setSecondary(prompt);
    layout->addWidget(prompt);

    m_field = new QLineEdit(m_currentName, this);
    m_field->setObjectName(QStringLiteral("name"));
    m_field->setPlaceholderText(tr("Name"));
    // Tab never reaches the prompt, so the field carries it to a screen reader.
    m_field->setAccessibleName(tr("New name"));
    m_field->setAccessibleDescription(m_prompt);
    layout->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(tr("Cancel"), this);
    m_renameButton = new QPushButton(tr("Rename"), this);
    for (QPushButton *button : {cancel, m_renameButton}) {
        // Return belongs to the field, so neither button is a default button.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_renameButton);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_renameButton, &QPushButton::clicked, this, &RenameSheet::performRename);
    connect(m_field, &QLineEdit::returnPressed, this, &RenameSheet::performRename);
    connect(m_field, &QLineEdit::textChanged, this, &RenameSheet::updateRenameButton);

    // The width is fixed and the height follows the wrapped prompt; a layout that fixed the
    // size itself would shrink the width to the prompt's own guess.
    setFixedSize(sheetWidth,
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(sheetWidth)
                                    : layout->totalSizeHint().height());
}

void RenameSheet::selectName(RemoteEntry::Kind kind)
{
    const qsizetype length
        = kind == RemoteEntry::Kind::file ? baseNameLength(m_currentName) : m_currentName.size();
    m_field->setSelection(0, int(length));
}

bool RenameSheet::isCurrentName(const QString &text) const
{
    return text.normalized(QString::NormalizationForm_C)
        == m_currentName.normalized(QString::NormalizationForm_C);
}

void RenameSheet::updateRenameButton()
{
    const QString text = m_field->text();
    m_renameButton->setEnabled(!text.isEmpty() && !isCurrentName(text));
}

void RenameSheet::performRename()
{
    const QString newName = trimHorizontalWhitespace(m_field->text());
    if (newName.isEmpty() || isCurrentName(newName))
        return;
    accept();
    Q_EMIT renameRequested(newName);
}

} // namespace Orvanta
