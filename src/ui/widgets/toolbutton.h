#pragma once

class QString;
class QToolButton;
class QWidget;

namespace Orvanta {

/// A flat icon button of a bar: the symbol's icon, and @p text as its tooltip and its name
/// for the accessibility layer.
QToolButton *makeToolButton(
    const QString &objectName, const QString &symbol, const QString &text, QWidget *parent);

} // namespace Orvanta
