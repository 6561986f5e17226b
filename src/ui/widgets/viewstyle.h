#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include "sites/sitecolor.h"

class QWidget;

namespace Orvanta {

/// @brief The text styles every view shares, derived from the widget's own font and palette
/// so they follow the desktop's settings.
namespace TextStyle {

/// Page titles of three sizes, largest first, at the body font's weight.
QFont title(const QFont &body);
QFont title2(const QFont &body);
QFont title3(const QFont &body);
QFont headline(const QFont &body);
QFont subheadline(const QFont &body);
QFont caption(const QFont &body);
QFont monospaced(const QFont &body);

/// The dimmed foreground of secondary text: the palette's colour of the role, 60 % opaque.
QColor secondary(const QPalette &palette, QPalette::ColorRole role = QPalette::WindowText);
/// Shows the widget's own text in the secondary colour.
void setSecondary(QWidget *widget);

} // namespace TextStyle

/// @brief The named colours of the views: status dots, folder and transfer icons, colour tags.
namespace SystemColor {

inline const QColor blue {0x0a, 0x7a, 0xff};
inline const QColor gray {0x8e, 0x8e, 0x93};
inline const QColor green {0x30, 0xc5, 0x53};
inline const QColor orange {0xff, 0x95, 0x00};
inline const QColor purple {0xaf, 0x52, 0xde};
inline const QColor red {0xff, 0x3b, 0x30};
inline const QColor white {0xff, 0xff, 0xff};
inline const QColor yellow {0xff, 0xcc, 0x00};

/// The colour a site's colour tag is drawn in.
QColor ofSite(SiteColor color);

} // namespace SystemColor

} // namespace Orvanta
