#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace Orvanta {

/// @brief The few text styles the views share, derived from the widget's own font and
/// palette so they follow the desktop's settings.
namespace TextStyle {

QFont headline(const QFont &body);
QFont caption(const QFont &body);
QFont subheadline(const QFont &body);
QFont monospaced(const QFont &body);
/// The dimmed foreground of secondary text.
QColor secondary(const QWidget *widget);

} // namespace TextStyle
} // namespace Orvanta
