/*
 * Lays out the dialog that the trust sheets are built on, leaving out the warning or the trust
 * button when its text is empty. Trusting emits trustRequested() and then accepts the dialog,
 * while Cancel rejects it. The dialog deletes itself on closing, so connect to its signals before
 * that and keep no plain pointer to it.
 */
#include "ui/trust/trustsheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

// The width the sheet's sentences wrap at.
constexpr int textWidth = 500;

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The texts can contain site names and file paths; plain format keeps any markup in them from
    // being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

TrustSheet::TrustSheet(const Texts &texts, QWidget *details, QWidget *parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(texts.title);
    auto *layout = new QVBoxLayout(this);
    // Wrapped texts take the height their lines need at the sheet's width, no more.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(10);
    QLabel *heading = plainLabel(texts.heading, this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setMinimumWidth(textWidth);
    heading->setFont(TextStyle::headline(font()));
    layout->addWidget(heading);

    if (!texts.warning.isEmpty()) {
        QLabel *warning = plainLabel(texts.warning, this);
        warning->setObjectName(QStringLiteral("changedWarning"));
        layout->addWidget(warning);
    }

    // The details must not be null, as they are used without a check.
    details->setParent(this);
    layout->addWidget(details);

    QLabel *explanation = plainLabel(texts.explanation, this);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyle::setSecondary(explanation);
    layout->addWidget(explanation);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    if (!texts.trust.isEmpty()) {
        m_trust = new QPushButton(texts.trust, this);
        m_trust->setObjectName(QStringLiteral("trust"));
        // Push buttons in a dialog are auto-default, so Return would press this one while it has
        // the focus. Turning that off leaves Return to Cancel.
        m_trust->setAutoDefault(false);
        buttons->addWidget(m_trust);
        connect(m_trust, &QPushButton::clicked, this, [this] {
            // The signal goes out before accept(), so directly connected slots run while the sheet
            // is still open.
            Q_EMIT trustRequested();
            accept();
        });
    }
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setDefault(true);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace Orvanta
