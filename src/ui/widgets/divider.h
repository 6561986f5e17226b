#pragma once

class QFrame;
class QWidget;

namespace Orvanta {

/// A thin horizontal line between two parts of a view.
QFrame *makeDivider(QWidget *parent);

} // namespace Orvanta
