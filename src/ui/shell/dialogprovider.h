#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

namespace Orvanta {

/// @brief The seam for the dialogs whose answer comes from outside the window: the save
/// dialog of a download, the folder dialogs of downloads and uploads, the file dialog of an
/// upload, questions asked before something that cannot be undone, and the desktop's
/// applications that open a local file. Tests put their own provider in its place.
class DialogProvider
{
public:
    using LocationHandler = std::function<void(std::optional<QString> localPath)>;
    using SaveLocationHandler = LocationHandler;
    using AnswerHandler = std::function<void(bool confirmed)>;
    /// The chosen files; empty when the user cancelled.
    using FilesHandler = std::function<void(const QStringList &localPaths)>;

    /// A question before an action: its text (shown as plain text) and the label of the
    /// button that goes ahead. The other button, the default, leaves things as they are.
    struct Question
    {
        QString title;
        QString text;
        QString action;
    };

    virtual ~DialogProvider();

    /// Asks where to save a download, proposing a file name, and returns at once. The
    /// handler runs once with the chosen local path, or with nothing when the user cancels.
    virtual void chooseSaveLocation(
        QWidget *parent, const QString &proposedName, SaveLocationHandler handler)
        = 0;
    /// Asks for a local folder in a dialog titled by what the folder is for and returns at
    /// once; the handler runs once with the folder, or with nothing when the user cancels.
    virtual void chooseFolder(QWidget *parent, const QString &title, LocationHandler handler) = 0;
    /// Asks for one or more existing local files and returns at once; the handler runs once
    /// with them, or with none when the user cancels.
    virtual void chooseFiles(QWidget *parent, const QString &title, FilesHandler handler) = 0;
    /// Asks the question and returns at once; the handler runs once, with true only when
    /// the user chose the action.
    virtual void confirm(QWidget *parent, const Question &question, AnswerHandler handler) = 0;
    /// Opens the local file in the desktop's default application for its type, or, with
    /// @p chooseApplication, in one the user picks from the desktop's chooser; returns at once.
    virtual void openLocalFile(QWidget *parent, const QString &path, bool chooseApplication) = 0;
};

/// @brief The desktop's save, folder and file dialogs, window-modal over the asking window.
/// Each starts in the folder the last of them ended in, the first time in the download folder.
class StandardDialogProvider final : public DialogProvider
{
public:
    void chooseSaveLocation(
        QWidget *parent, const QString &proposedName, SaveLocationHandler handler) override;
    void chooseFolder(QWidget *parent, const QString &title, LocationHandler handler) override;
    void chooseFiles(QWidget *parent, const QString &title, FilesHandler handler) override;
    void confirm(QWidget *parent, const Question &question, AnswerHandler handler) override;
    void openLocalFile(QWidget *parent, const QString &path, bool chooseApplication) override;
};

} // namespace Orvanta
