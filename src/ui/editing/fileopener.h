#pragma once

#include <QString>

class QWidget;

namespace Orvanta::FileOpener {

/// Opens the local file in the desktop's default application for its type; says so in an
/// alert over @p parent when there is none.
void openInPreferredApplication(QWidget *parent, const QString &path);
/// Lets the user choose the application: the desktop portal's chooser where a portal
/// answers, otherwise ApplicationChooser with the applications registered for the type.
void chooseApplication(QWidget *parent, const QString &path);

} // namespace Orvanta::FileOpener
