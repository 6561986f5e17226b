#pragma once

#include <QAbstractButton>
#include <QColor>

namespace Orvanta {

/// @brief One colour swatch of the site editor: a 20 by 20 filled circle with a ring inside
/// its edge, heavier and darker while the swatch is the selected one.
class SwatchButton final : public QAbstractButton
{
    Q_OBJECT

public:
    SwatchButton(const QColor &color, const QString &toolTip, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace Orvanta
