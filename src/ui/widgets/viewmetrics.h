#pragma once

namespace Orvanta {

/// @brief The measures that the list rows share.
namespace ViewMetrics {

/// Width of the column the kind or direction icon sits in, and the icon drawn in it.
inline constexpr int iconFrame = 20;
inline constexpr int iconSize = 16;
inline constexpr int verticalPadding = 2;
inline constexpr int horizontalPadding = 8;

} // namespace ViewMetrics
} // namespace Orvanta
