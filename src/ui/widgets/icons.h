#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Orvanta {

/// @brief The application's icons: symbol names looked up in the desktop icon theme with a
/// style icon as the fallback, the colour balls and the application icon from the resources.
namespace Icons {

/// The icon for a symbol name such as "folder.fill"; never null for a name in the table.
/// Our own drawings take the palette's text colour each time they are painted.
QIcon symbol(const QString &name);

/// The symbol in a view's colour (the blue folder, the dimmed document) where its icon is
/// a plain shape; an icon with colours of its own is drawn as it is.
QPixmap colored(const QString &name, QSize size, const QColor &color, qreal devicePixelRatio);

/// The icon drawn as a silhouette in one colour, for the blue folder and arrow symbols.
QPixmap tinted(const QIcon &icon, QSize size, const QColor &color, qreal devicePixelRatio);

/// The colour ball named by an asset name such as "ball-blue".
QIcon ball(const QString &assetName);

/// The application icon; null when the resources hold none.
QIcon application();

} // namespace Icons
} // namespace Orvanta
