#pragma once

#include <optional>

#include <QDialog>

#include "sites/site.h"
#include "ui/shell/viewenvironment.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeView;

namespace Orvanta {

class SyncComparison;
class SyncPreviewModel;

/// @brief Synchronises a remote folder with a local one: the user picks the local folder and
/// the direction, both trees are walked on a connection of their own (with progress and a
/// Cancel), and a preview shows what would happen, grouped, each file tickable. Synchronize
/// hands the ticked work to the folder batches as one batch and remembers the pair on the
/// saved site; a remembered pair opens straight into its comparison and can be forgotten.
class SyncDialog final : public QDialog
{
    Q_OBJECT

public:
    /// Opens the dialog over @p parent's window for @p remoteFolder of the current server; with
    /// @p pair, compares it at once. It deletes itself when closed.
    static SyncDialog *openFor(const ViewEnvironment &environment, const QString &remoteFolder,
        QWidget *parent, const std::optional<FolderPair> &pair = {});

    SyncDialog(const ViewEnvironment &environment, const QString &remoteFolder, QWidget *parent);

    SyncComparison *comparison() const { return m_comparison; }
    SyncPreviewModel *preview() const { return m_preview; }
    QLineEdit *localFolderField() const { return m_localField; }
    QRadioButton *downloadChoice() const { return m_download; }
    QCheckBox *contentsOption() const { return m_contents; }
    QTreeView *previewView() const { return m_tree; }
    QCheckBox *deleteOption() const { return m_deleteOption; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *noteLabel() const { return m_note; }
    QPushButton *synchronizeButton() const { return m_synchronize; }
    QPushButton *forgetButton() const { return m_forget; }

    /// Fills in @p pair and compares it.
    void comparePair(const FolderPair &pair);
    /// Compares the folders chosen.
    void compare();
    /// Starts the ticked work and closes.
    void synchronize();

private:
    void setupSetupPage();
    void setupWalkingPage();
    void setupPreviewPage();
    void chooseLocalFolder();
    void followComparison();
    void showPreview();
    void updatePreviewTexts();
    void rememberPair();
    void forgetPair();
    FolderPair chosenPair() const;
    /// The saved site of the connection, or nothing for a server that is not saved.
    std::optional<Site> savedSite() const;

    ViewEnvironment m_environment;
    QString m_remoteFolder;
    SyncComparison *m_comparison = nullptr;
    SyncPreviewModel *m_preview = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_localField = nullptr;
    QRadioButton *m_upload = nullptr;
    QRadioButton *m_download = nullptr;
    QCheckBox *m_contents = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_compare = nullptr;
    QLabel *m_progress = nullptr;
    QLabel *m_previewTitle = nullptr;
    QTreeView *m_tree = nullptr;
    QCheckBox *m_deleteOption = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_synchronize = nullptr;
    QPushButton *m_forget = nullptr;
    /// The folders and direction of the comparison shown.
    FolderPair m_compared;
};

} // namespace Orvanta
