#pragma once

#include <QByteArray>

namespace Orvanta {

/// @brief The window's layout as the user left it, kept between runs in the user's settings
/// file: the main window's size and place, the sidebar's width and the heights of the
/// Folders list and the transfer panel.
namespace LayoutSettings {

/// QWidget::saveGeometry() of the window closed last; empty until one was closed.
QByteArray windowGeometry();
void setWindowGeometry(const QByteArray &geometry);

int sidebarWidth();
void setSidebarWidth(int width);

int folderPanelHeight();
void setFolderPanelHeight(int height);

int transferPanelHeight();
void setTransferPanelHeight(int height);

} // namespace LayoutSettings
} // namespace Orvanta
