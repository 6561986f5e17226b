/*
 * Shows the session's current path as a row of folder buttons and lets the user type another one
 * over it. The buttons and the field are two pages of one stack, and which page is current is the
 * whole editing state. Up, the folder buttons and a typed path all end in the session's navigate;
 * the bar is then redrawn from the session's change signals, not from the click. The static
 * helpers work on strings alone and decide where each of these leads. Making folders and uploading
 * leave the bar as signals.
 */
#include "ui/browser/pathbar.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include "remote/remotetree.h"
#include "session/sessionmanager.h"
#include "ui/widgets/toolbutton.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

PathBar::PathBar(SessionManager &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("PathBar"));
    auto *row = new QHBoxLayout(this);
    const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    row->setContentsMargins(side, 8, side, 8);

    m_up = makeToolButton(
        QStringLiteral("up"), QStringLiteral("arrow.up"), tr("Go to parent directory"), this);
    row->addWidget(m_up);
    setupCrumbs();
    row->addWidget(m_pathArea, 1);
    m_newFolder = makeToolButton(
        QStringLiteral("newFolder"), QStringLiteral("folder.badge.plus"), tr("New Folder"), this);
    row->addWidget(m_newFolder);
    m_upload = makeToolButton(
        QStringLiteral("upload"), QStringLiteral("square.and.arrow.up"), tr("Upload"), this);
    auto *uploads = new QMenu(m_upload);
    uploads->addAction(tr("Upload Files…"), this, &PathBar::uploadFilesRequested);
    uploads->addAction(tr("Upload Folder…"), this, &PathBar::uploadFolderRequested);
    m_upload->setMenu(uploads);
    m_upload->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(m_upload);
    m_refresh = makeToolButton(
        QStringLiteral("refresh"), QStringLiteral("arrow.clockwise"), tr("Refresh"), this);
    row->addWidget(m_refresh);

    connect(m_up, &QToolButton::clicked, this, &PathBar::goUp);
    connect(m_newFolder, &QToolButton::clicked, this, &PathBar::newFolderRequested);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_session.refresh(); });
    connect(&m_session, &SessionManager::currentPathChanged, this, &PathBar::updateContents);
    connect(&m_session, &SessionManager::isLoadingChanged, this, &PathBar::updateContents);
    // This comes last because it chains the tab order through the buttons on both sides of the
    // path, which must all exist by now.
    updateContents();
}

void PathBar::setupCrumbs()
{
    m_pathArea = new QStackedWidget(this);
    m_pathArea->setObjectName(QStringLiteral("pathArea"));
    // Long paths are clipped rather than widening the window.
    m_pathArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_crumbArea = new QWidget(m_pathArea);
    m_crumbArea->setObjectName(QStringLiteral("crumbs"));
    m_crumbArea->setToolTip(tr("Click to type a path"));
    m_crumbArea->installEventFilter(this);
    m_crumbRow = new QHBoxLayout(m_crumbArea);
    m_crumbRow->setContentsMargins(0, 0, 0, 0);
    m_crumbRow->setSpacing(0);
    // The stretch stays the last item: rebuildCrumbs inserts button i at index i, in front of it.
    // The buttons keep to the left, and what remains is the empty part that takes a click.
    m_crumbRow->addStretch(1);
    m_pathArea->addWidget(m_crumbArea);

    m_field = new QLineEdit(m_pathArea);
    m_field->setObjectName(QStringLiteral("pathField"));
    m_field->setAccessibleName(tr("Path"));
    m_field->setFont(TextStyle::monospaced(font()));
    m_field->installEventFilter(this);
    m_pathArea->addWidget(m_field);
    connect(m_field, &QLineEdit::returnPressed, this, &PathBar::commitEditing);
}

// Cuts at the last slash once a trailing one is gone: "/srv/www/" becomes "/srv/www" and gives
// "/srv". For "/srv" the slash is at index 0, where cutting would leave an empty text, so the root
// is returned instead.
std::optional<QString> PathBar::parentDirectory(const QString &path)
{
    if (path.isEmpty() || path == u"/")
        return std::nullopt;
    QString trimmed = path;
    if (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash <= 0)
        return QStringLiteral("/");
    return trimmed.left(slash);
}

// Each target is the prefix built so far: "/srv/www" gives "/" to "/", "srv" to "/srv" and "www"
// to "/srv/www". Doubled and trailing slashes leave no part. The root entry is there even for an
// empty path, so the list is never empty and rebuildCrumbs can rely on a last button.
QList<std::pair<QString, QString>> PathBar::crumbs(const QString &path)
{
    QList<std::pair<QString, QString>> result {{QStringLiteral("/"), QStringLiteral("/")}};
    QString prefix;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        prefix += u'/' + part;
        result.append({part, prefix});
    }
    return result;
}

// Only the blank test trims; spaces around a typed path stay part of it. With "/srv" as the
// current path, "/etc" is taken as it is, while "www" is joined to "/srv".
std::optional<QString> PathBar::typedDestination(const QString &current, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    if (typed.startsWith(u'/'))
        return typed;
    return joinedRemotePath(current, typed);
}

bool PathBar::isEditing() const
{
    return m_pathArea->currentWidget() == m_field;
}

void PathBar::startEditing()
{
    m_field->setText(m_session.currentPath());
    m_pathArea->setCurrentWidget(m_field);
    m_field->selectAll();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void PathBar::cancelEditing()
{
    if (!isEditing())
        return;
    // The focus is read before the switch, because hiding the field takes it away. It moves to the
    // current folder's button only if the field had it, so a cancel from elsewhere steals nothing.
    const bool hadFocus = m_field->hasFocus();
    m_pathArea->setCurrentWidget(m_crumbArea);
    if (hadFocus && !m_crumbButtons.isEmpty())
        m_crumbButtons.last()->setFocus(Qt::OtherFocusReason);
}

void PathBar::commitEditing()
{
    const QString typed = m_field->text();
    const std::optional<QString> destination = typedDestination(m_session.currentPath(), typed);
    // The buttons come back before the session answers. A blank text has no destination, so for it
    // Return does no more than this and the signal below.
    cancelEditing();
    // A refused path ends in the session's error, shown like every other failure, and the
    // field comes back with what was typed, to be corrected.
    if (destination) {
        QPointer<PathBar> self(this);
        // The answer may arrive when the bar is gone, hence the guarded pointer. The field reopens
        // only if the session has an error and is not at the wanted path; an error that comes with
        // a successful move does not bring it back.
        m_session.navigate(*destination).then([self, typed, destination] {
            if (!self || !self->m_session.hasError()
                || self->m_session.currentPath() == *destination)
                return;
            // startEditing fills in the current path, so the typed text has to be set after it.
            self->startEditing();
            self->m_field->setText(typed);
            self->m_field->selectAll();
        });
    }
    Q_EMIT typedPathAccepted();
}

bool PathBar::eventFilter(QObject *watched, QEvent *event)
{
    // A left click on a folder button is handled by that button, so what arrives here is a click
    // on the empty part.
    if (watched == m_crumbArea && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        startEditing();
        return true;
    }
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancelEditing();
            return true;
        }
        // The focus already belongs to another widget at this point, so only the page is switched;
        // cancelEditing is not needed to place it.
        if (event->type() == QEvent::FocusOut && isEditing()) {
            // Leaving the field is a cancel, as in a file manager's location bar.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // An alert over the window (a refused path's) is no leaving either.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
                && !QApplication::activeModalWidget())
                m_pathArea->setCurrentWidget(m_crumbArea);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PathBar::rebuildCrumbs()
{
    const QString &path = m_session.currentPath();
    // updateContents also runs when loading starts or ends. With the path unchanged the buttons
    // are kept, and with them their focus and pressed state.
    if (path == m_crumbPath && !m_crumbButtons.isEmpty())
        return;
    m_crumbPath = path;
    // A folder button pressed from the keyboard is replaced: its successor takes the focus.
    QWidget *focused = window()->focusWidget();
    // This has to be asked before the buttons are deleted, since the window forgets a deleted
    // focus widget.
    const bool crumbHadFocus = focused && m_crumbButtons.contains(focused);
    qDeleteAll(m_crumbButtons);
    m_crumbButtons.clear();
    const QList<std::pair<QString, QString>> parts = crumbs(path);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto &[label, target] = parts[i];
        auto *button = new QToolButton(m_crumbArea);
        button->setObjectName(QStringLiteral("crumb"));
        button->setAutoRaise(true);
        // "&" in a folder name is a letter here, not a mnemonic.
        button->setText(QString(label).replace(u'&', QStringLiteral("&&")));
        button->setAccessibleName(label);
        const bool last = i == parts.size() - 1;
        button->setCheckable(last);
        button->setChecked(last);
        const QString destination = target;
        connect(button, &QToolButton::clicked, this, [this, destination] {
            // The last button is the checked one, and a click on it has just unchecked it. It
            // leads to the current path, so nothing is loaded and the mark is put back.
            if (destination != m_session.currentPath())
                m_session.navigate(destination);
            else if (!m_crumbButtons.isEmpty())
                m_crumbButtons.last()->setChecked(true);
        });
        m_crumbRow->insertWidget(int(i), button);
        m_crumbButtons.append(button);
    }
    if (crumbHadFocus) {
        // Shown now rather than by the layout later: a hidden button may lose the focus again.
        m_crumbButtons.last()->show();
        m_crumbButtons.last()->setFocus(Qt::OtherFocusReason);
    }
    // Tab goes along the bar: up, the folders, new folder, upload, refresh.
    QWidget *previous = m_up;
    for (QToolButton *button : std::as_const(m_crumbButtons)) {
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, m_newFolder);
    setTabOrder(m_newFolder, m_upload);
    setTabOrder(m_upload, m_refresh);
}

void PathBar::updateContents()
{
    const QString &path = m_session.currentPath();
    rebuildCrumbs();
    // There is no parent for the root or for an empty path, so the button is off in both cases.
    m_up->setEnabled(parentDirectory(path).has_value() && path != u"/");
    m_refresh->setEnabled(!m_session.isLoading());
}

void PathBar::goUp()
{
    // The path is read again at the click: it may have changed since the bar was drawn.
    if (const std::optional<QString> parent = parentDirectory(m_session.currentPath()))
        m_session.navigate(*parent);
}

} // namespace Orvanta
