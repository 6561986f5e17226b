#pragma once

#include <QLabel>

namespace Orvanta {

/// @brief A word-wrapping rich-text label that asks for the width of its unwrapped text, so
/// that a table column is as wide as its longest cell when there is room and wraps only when
/// there is not. (A plain wrapping QLabel guesses a much narrower width.)
class CellLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CellLabel)

public:
    explicit CellLabel(QWidget *parent = nullptr);
    ~CellLabel() override;

    QSize sizeHint() const override;
};

} // namespace Orvanta
