/*
 * Shows the session's current remote path between an up button and a refresh button. The bar keeps
 * no path of its own: updateContents() reads the session whenever its path or loading state
 * changes, and clicks go back to the session as navigation or refresh requests. The constructor
 * calls it once, so the bar is right before the first signal.
 */
#include "ui/pathbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "session/sessionmanager.h"
#include "ui/toolbutton.h"
#include "ui/viewstyle.h"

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

    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("path"));
    // A remote path is outside data; as plain text, a directory name that looks like markup is
    // shown as it is.
    m_path->setTextFormat(Qt::PlainText);
    m_path->setFont(TextStyle::monospaced(font()));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_path->setWordWrap(true);
    row->addWidget(m_path, 1);

    m_refresh = makeToolButton(
        QStringLiteral("refresh"), QStringLiteral("arrow.clockwise"), tr("Refresh"), this);
    row->addWidget(m_refresh);

    connect(m_up, &QToolButton::clicked, this, &PathBar::goUp);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_session.refresh(); });
    connect(&m_session, &SessionManager::currentPathChanged, this, &PathBar::updateContents);
    connect(&m_session, &SessionManager::isLoadingChanged, this, &PathBar::updateContents);
    updateContents();
}

std::optional<QString> PathBar::parentDirectory(const QString &path)
{
    if (path.isEmpty() || path == u"/")
        return std::nullopt;
    QString trimmed = path;
    if (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    // "/a/b/" is trimmed to "/a/b", its last slash is at 2, and the result is "/a". For "/a" the
    // slash is at 0, so cutting there would give an empty string; the root is returned instead, as
    // it is for a path without a slash (-1).
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash <= 0)
        return QStringLiteral("/");
    return trimmed.left(slash);
}

void PathBar::updateContents()
{
    const QString &path = m_session.currentPath();
    m_path->setText(path);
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
