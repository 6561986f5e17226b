#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "ui/shell/viewenvironment.h"

class QListView;
class QModelIndex;

namespace Orvanta {

class EmptyStateView;
class PasswordSheet;
class SiteEditorView;
class ConnectedSiteModel;
class SiteListModel;
struct Site;

/// @brief The left pane of the main window: a header with an add button and the list of
/// saved sites. A double-click or "Connect" connects to a site with its stored password;
/// the row menu edits or deletes it; the add button and the list's own menu ask for a new
/// one, which the window opens. The connected site's row is marked. On the selected row,
/// Return connects, Delete deletes and F2 edits.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupHeader();
    void setupList();
    void updateEmptyState();
    void showContextMenu(const QPoint &position);
    void connectTo(const Site &site);
    void deleteSite(const Site &site);
    void updateConnectedMark();
    /// The site of the current row, when there is one.
    std::optional<Site> currentSite() const;

    ViewEnvironment m_environment;
    SiteListModel *m_model = nullptr;
    ConnectedSiteModel *m_connectedModel = nullptr;
    QListView *m_list = nullptr;
    EmptyStateView *m_emptyState = nullptr;
    QPointer<SiteEditorView> m_editSheet;
    QPointer<PasswordSheet> m_passwordSheet;
};

} // namespace Orvanta
