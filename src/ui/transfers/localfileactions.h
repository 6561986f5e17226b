#pragma once

#include <QString>

namespace Orvanta {

/// @brief What the desktop does with a transferred local file: open it in the program the
/// desktop picks, or show it selected in the desktop's file manager.
namespace LocalFileActions {

/// Opens the file with the desktop's program for its type.
void open(const QString &path);
/// Asks the file manager to show the file selected (the freedesktop FileManager1 interface
/// on the session bus, ShowItems); without one that answers, opens the folder that holds it.
void showInFolder(const QString &path);

} // namespace LocalFileActions

} // namespace Orvanta
