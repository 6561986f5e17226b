#pragma once

#include <QLabel>
#include <QPalette>

namespace Orvanta {

/// @brief A symbol shown at a fixed size in one colour role of the label's palette, drawn
/// again when the palette or the screen's scale changes.
class SymbolLabel final : public QLabel
{
    Q_OBJECT

public:
    SymbolLabel(const QString &symbol, QSize size, QPalette::ColorRole role, QWidget *parent);

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    QString m_symbol;
    QSize m_size;
    QPalette::ColorRole m_role;
};

} // namespace Orvanta
