#pragma once

#include <QWidget>

namespace Orvanta {

/// @brief The box of a quote block: its lines stacked with 6 points between them, 10 points of
/// padding, on a rounded background of the secondary colour at 8 % opacity.
class QuoteView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuoteView)

public:
    explicit QuoteView(QWidget *parent = nullptr);
    ~QuoteView() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Orvanta
