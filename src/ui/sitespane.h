#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/viewenvironment.h"

class QListView;
class QModelIndex;

namespace Orvanta {

class EmptyStateView;
class SiteEditorView;
class SiteListModel;
struct Site;

/// @brief The left pane of the main window: a header with an add button and the list of
/// saved sites. A double-click or "Connect" connects to a site with its stored password;
/// the row menu edits or deletes it; the add button and the list's own menu ask for a new
/// one, which the window opens. Rows have no selection.
class SitesPane final : public QWidget
{
    Q_OBJECT

public:
    SitesPane(const ViewEnvironment &environment, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }

    /// Opens the edit sheet for @p site with its stored password filled in.
    void showEditSheet(const Site &site);

Q_SIGNALS:
    void newSiteRequested();

private:
    void setupHeader();
    void setupList();
    void updateEmptyState();
    void showContextMenu(const QPoint &position);
    void connectTo(const Site &site);

    ViewEnvironment m_environment;
    SiteListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    EmptyStateView *m_emptyState = nullptr;
    QPointer<SiteEditorView> m_editSheet;
};

} // namespace Orvanta
