/*
 * Shows the saved sites and turns clicks, keys and menu choices into actions on the site store and
 * the session. The list reads SiteListModel through ConnectedSiteModel, which adds the connected
 * mark that updateConnectedMark derives from the session's state. Double click, Enter and the menu
 * all end in connectTo, showEditSheet or deleteSite, each working on a Site copied from the model.
 * Adding a site is not handled here but announced with newSiteRequested. Sheets and the
 * confirmation answer later through signals or a callback, so nothing here waits for them.
 */
#include "ui/sites/sitespane.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "session/sessionmanager.h"
#include "sites/sitelistmodel.h"
#include "sites/sitestore.h"
#include "ui/sites/connectedsitemodel.h"
#include "ui/widgets/divider.h"
#include "ui/shell/dialogprovider.h"
#include "ui/widgets/emptystateview.h"
#include "ui/sites/passwordsheet.h"
#include "ui/sites/siteeditorview.h"
#include "ui/sites/siterow.h"
#include "ui/widgets/toolbutton.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

SitesPane::SitesPane(const ViewEnvironment &environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("SitesPane"));
    // The layout has to be installed first: setupHeader and setupList fetch it through layout()
    // and add their widgets to it, and the order of the calls is the order on screen.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setupHeader();
    layout->addWidget(makeDivider(this));
    setupList();
}

void SitesPane::setupHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    row->setContentsMargins(side, 10, side, 10);
    auto *title = new QLabel(tr("Sites"), header);
    title->setFont(TextStyle::headline(font()));
    title->setTextFormat(Qt::PlainText);
    row->addWidget(title);
    row->addStretch();
    QToolButton *add = makeToolButton(
        QStringLiteral("addSite"), QStringLiteral("plus"), tr("Add a site"), header);
    row->addWidget(add);
    connect(add, &QToolButton::clicked, this, &SitesPane::newSiteRequested);
    static_cast<QVBoxLayout *>(layout())->addWidget(header);
}

void SitesPane::setupList()
{
    m_model = new SiteListModel(m_environment.siteStore, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("siteList"));
    m_connectedModel = new ConnectedSiteModel(this);
    m_connectedModel->setSourceModel(m_model);
    // The proxy keeps the rows of the site list, so a row of the view is a row of m_model.
    m_list->setModel(m_connectedModel);
    // The view does not take ownership of a delegate, so the list is made its parent.
    m_list->setItemDelegate(new SiteRow(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(tr("Sites"));
    m_list->installEventFilter(this);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and use that height for the rest, which holds while
    // SiteRow::sizeHint ignores the index.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_list, 1);

    // A child of the viewport, so it appears in place of the rows, inside the list.
    m_emptyState = new EmptyStateView(QStringLiteral("server.rack"), tr("No Saved Sites"),
        tr("Add a site to get started."), m_list->viewport());

    connect(m_list, &QListView::doubleClicked, this,
        [this](const QModelIndex &index) { connectTo(m_model->siteAt(index.row())); });
    connect(m_list, &QListView::customContextMenuRequested, this, &SitesPane::showContextMenu);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SitesPane::updateEmptyState);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &SitesPane::updateEmptyState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SitesPane::updateEmptyState);
    SessionManager &session = m_environment.session;
    // The mark depends on three session properties, and a change in one of them is enough to
    // recompute it.
    connect(&session, &SessionManager::currentSiteChanged, this, &SitesPane::updateConnectedMark);
    connect(&session, &SessionManager::isConnectedChanged, this, &SitesPane::updateConnectedMark);
    connect(
        &session, &SessionManager::isConnectionLostChanged, this, &SitesPane::updateConnectedMark);
    // Neither signal has to come after construction, so the pane takes the present state itself:
    // the list may already hold sites and the session may already be connected.
    updateEmptyState();
    updateConnectedMark();
}

// Recomputes the mark from scratch. With no live connection the id stays empty, which clears the
// mark; an id that matches no row marks none.
void SitesPane::updateConnectedMark()
{
    const SessionManager &session = m_environment.session;
    std::optional<QUuid> connected;
    // As the connection bar: a connection the server closed is not shown as live.
    if (session.isConnected() && !session.isConnectionLost() && session.currentSite())
        connected = session.currentSite()->id;
    m_connectedModel->setConnectedSite(connected);
}

// Returns a copy of the site in the list's current row, or nothing when there is no current row.
std::optional<Site> SitesPane::currentSite() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return m_model->siteAt(current.row());
}

// Sees the list's key presses before the list does. Returning true keeps a handled key from it;
// other keys go on, so arrows and type-ahead still work.
bool SitesPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_list || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad's Enter arrives with KeypadModifier, so that one is let through; combinations
    // such as Ctrl+Delete are left to the list.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const std::optional<Site> site = currentSite();
    if (!site)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        connectTo(*site);
        return true;
    case Qt::Key_Delete:
        deleteSite(*site);
        return true;
    case Qt::Key_F2:
        showEditSheet(*site);
        return true;
    default:
        return false;
    }
}

void SitesPane::updateEmptyState()
{
    m_emptyState->setVisible(m_model->rowCount() == 0);
}

// popup() returns at once, so the menu lives on the heap and deletes itself on closing. The
// actions hold the site by value, because rows may move or vanish while the menu is open.
void SitesPane::showContextMenu(const QPoint &position)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QModelIndex index = m_list->indexAt(position);
    if (index.isValid()) {
        const Site site = m_model->siteAt(index.row());
        menu->addAction(tr("Connect"), this, [this, site] { connectTo(site); });
        menu->addAction(tr("Edit…"), this, [this, site] { showEditSheet(site); });
        menu->addAction(tr("Delete"), this, [this, site] { deleteSite(site); });
    } else {
        menu->addAction(tr("New Site…"), this, &SitesPane::newSiteRequested);
    }
    menu->popup(m_list->viewport()->mapToGlobal(position));
}

void SitesPane::showEditSheet(const Site &site)
{
    // One edit sheet at a time: an earlier one is closed, and its unsaved input dropped, before
    // the next opens.
    if (m_editSheet)
        m_editSheet->close();
    SiteStore &store = m_environment.siteStore;
    // A site with no stored password gives an empty text, so leaving the field empty also counts
    // as unchanged below.
    const QString storedPassword = store.password(site).value_or(QString());
    // A password field left as it opened keeps the stored secret untouched.
    m_editSheet = new SiteEditorView(site, SiteEditorView::Mode::edit, storedPassword, window());
    m_editSheet->setPasswordsCanBeKept(store.canKeepPasswords());
    connect(m_editSheet, &SiteEditorView::saveRequested, this,
        [&store, storedPassword](const Site &edited, const QString &password) {
            // With "abc" stored, an untouched field takes the first branch; typing "abd" or
            // clearing the field takes the second.
            if (password == storedPassword)
                store.updateKeepingPassword(edited);
            else
                store.update(edited, password);
        });
    m_editSheet->open();
}

void SitesPane::deleteSite(const Site &site)
{
    // Deleting takes the site's password from the keyring too: nothing brings it back.
    QPointer<SitesPane> self(this);
    // The answer may come after the pane is gone, so the callback goes through a QPointer and
    // holds its own copy of the site.
    m_environment.dialogs.confirm(this,
        {tr("Delete Site"),
            tr("Delete \"%1\"? Its password is removed from the keyring too.").arg(site.name),
            tr("Delete")},
        [self, site](bool confirmed) {
            if (self && confirmed)
                self->m_environment.siteStore.remove(site);
        });
}

// Connects at once when a password is known or none is needed, otherwise asks first and connects
// from the sheet's signal. Without a stored password, "Anonymous" connects with an empty one,
// since the name is compared in lower case, while "pi" gets the sheet.
void SitesPane::connectTo(const Site &site)
{
    SiteStore &store = m_environment.siteStore;
    const std::optional<QString> password = store.password(site);
    // Anonymous logins need no password; any other user is asked rather than sent none.
    const QString user = site.username.toLower();
    if (password || user.isEmpty() || user == u"anonymous" || user == u"ftp") {
        m_environment.session.connect(site, password.value_or(QString()));
        return;
    }
    // A second request replaces the open sheet, so one question is shown at a time.
    if (m_passwordSheet)
        m_passwordSheet->close();
    m_passwordSheet = new PasswordSheet(site, store.canKeepPasswords(), window());
    connect(m_passwordSheet, &PasswordSheet::passwordGiven, this,
        [this, site](const QString &given, bool remember) {
            SiteStore &sites = m_environment.siteStore;
            // The password is handed to the store before connecting, either to be kept or for this
            // run only. remember can be true only if the store could keep passwords when the sheet
            // was made.
            if (remember)
                sites.update(site, given);
            else
                sites.keepForSession(site, given);
            m_environment.session.connect(site, given);
        });
    m_passwordSheet->open();
}

} // namespace Orvanta
