#pragma once

#include <QColor>

namespace Orvanta {

/// @brief Measures and the one accent colour that the list rows share.
namespace ViewMetrics {

/// Width of the column the kind or direction icon sits in, and the icon drawn in it.
inline constexpr int iconFrame = 20;
inline constexpr int iconSize = 16;
inline constexpr int verticalPadding = 2;
inline constexpr int horizontalPadding = 8;
/// The system blue of folder and transfer icons and of the blue colour tag.
inline const QColor systemBlue {0x0a, 0x7a, 0xff};

} // namespace ViewMetrics
} // namespace Orvanta
