#pragma once

#include <QColor>
#include <QFont>

class QPalette;

namespace Orvanta {

/// The text styles of the help pages, largest first.
enum class TextStyle { title, title2, title3, headline, body };

/// The font of a text style, derived from the widget's body font so that it follows the
/// desktop's font size.
QFont styledFont(TextStyle style, const QFont &body);

/// The dimmed foreground colour for secondary text.
QColor secondaryTextColor(const QPalette &palette);

} // namespace Orvanta
