#pragma once

namespace Orvanta {

class DialogProvider;
class EditingManager;
class FolderTransfers;
class Preferences;
class SessionManager;
class SiteStore;
class TransferManager;

/// @brief The application's long-lived models and the dialog seam, handed to every view
/// of a main window. The views never own them.
struct ViewEnvironment
{
    SiteStore &siteStore;
    SessionManager &session;
    TransferManager &transferManager;
    DialogProvider &dialogs;
    FolderTransfers &folderTransfers;
    /// The application's preferences; views made without them (in tests) do not offer them.
    Preferences *preferences = nullptr;
    /// The files opened for editing; views made without them do not offer "Open".
    EditingManager *editing = nullptr;
};

} // namespace Orvanta
