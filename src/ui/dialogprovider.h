#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace Orvanta {

/// @brief The seam for the dialogs whose answer comes from outside the window: the save
/// dialog of a download. Tests put their own provider in its place.
class DialogProvider
{
public:
    using SaveLocationHandler = std::function<void(std::optional<QString> localPath)>;

    virtual ~DialogProvider();

    /// Asks where to save a download, proposing a file name, and returns at once. The
    /// handler runs once with the chosen local path, or with nothing when the user cancels.
    virtual void chooseSaveLocation(
        QWidget *parent, const QString &proposedName, SaveLocationHandler handler)
        = 0;
};

/// @brief The desktop's save dialog, window-modal over the asking window.
class StandardDialogProvider final : public DialogProvider
{
public:
    void chooseSaveLocation(
        QWidget *parent, const QString &proposedName, SaveLocationHandler handler) override;
};

} // namespace Orvanta
