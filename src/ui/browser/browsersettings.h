#pragma once

#include <QString>

#include "session/entrysorter.h"

namespace Orvanta {

/// @brief The choices of the file list that are kept between runs, in the user's settings
/// file (QSettings under the desktop's configuration folder).
namespace BrowserSettings {

EntrySortOrder sortOrder();
void setSortOrder(EntrySortOrder order);

bool showsHiddenFiles();
void setShowsHiddenFiles(bool shows);

/// The local folder a save or folder dialog last ended in; the desktop's download folder
/// until one has been used.
QString lastLocalFolder();
void setLastLocalFolder(const QString &folder);

} // namespace BrowserSettings
} // namespace Orvanta
