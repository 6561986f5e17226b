#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace Orvanta {

/// @brief The layout every trust decision shares: a heading, a warning when something
/// changed, the details to check, a sentence on what trusting does, and the buttons, Cancel
/// being the default. A sheet without a trust button only informs: there is nothing to
/// trust from it.
class TrustSheet : public QDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString title;
        QString heading;
        /// Shown under the heading when not empty.
        QString warning;
        QString explanation;
        /// The trust button's text; empty: no trust button.
        QString trust;
    };

    /// @p details is laid out between the heading and the explanation and is owned by the
    /// sheet from then on.
    TrustSheet(const Texts &texts, QWidget *details, QWidget *parent);

    /// Null when the sheet offers nothing to trust.
    QPushButton *trustButton() const { return m_trust; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void trustRequested();

private:
    QPushButton *m_trust = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace Orvanta
