/*
 * Shows that a connect is under way and offers two ways to stop it, while the attempt itself lives
 * in the session. The texts are read from the session once at construction and again at each
 * connectingSiteChanged. The button and the Escape action both call cancelConnect on the session
 * and change nothing in the view.
 */
#include "ui/browser/connectingview.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/sessionmanager.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

ConnectingView::ConnectingView(SessionManager &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("connectingMessage"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("connectingTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(TextStyle::headline(font()));
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("connectingAddress"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignCenter);
    // A palette role instead of a fixed colour, so the text follows a change of theme.
    m_description->setForegroundRole(QPalette::PlaceholderText);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("connectingProgress"));
    // No steps to count: the bar only says that something is under way.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumWidth(240);
    m_busy->setAccessibleName(tr("Connecting"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelConnect"));

    auto *layout = new QVBoxLayout(this);
    // This stretch and the one at the end share the spare height, which keeps the block in the
    // middle.
    layout->addStretch();
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addWidget(m_busy, 0, Qt::AlignHCenter);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    layout->addStretch();

    auto *escape = new QAction(this);
    escape->setObjectName(QStringLiteral("cancelConnectAction"));
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape works wherever the focus is in the window, so no widget here has to hold it.
    escape->setShortcutContext(Qt::WindowShortcut);
    addAction(escape);
    connect(escape, &QAction::triggered, &m_session, &SessionManager::cancelConnect);
    connect(m_cancel, &QPushButton::clicked, &m_session, &SessionManager::cancelConnect);
    connect(
        &m_session, &SessionManager::connectingSiteChanged, this, &ConnectingView::updateContents);
    // The signal tells only of later changes; a site set before this view was made is picked up
    // here.
    updateContents();
}

QString ConnectingView::title() const
{
    return m_title->text();
}

QString ConnectingView::description() const
{
    return m_description->text();
}

// Host "alpha" with port 22 gives "alpha, port 22". Without a connecting site the name and the
// whole description are empty.
void ConnectingView::updateContents()
{
    // Named after the site being reached, never the one shown before it.
    const std::optional<Site> &site = m_session.connectingSite();
    m_title->setText(tr("Connecting to %1…").arg(site ? site->name : QString()));
    m_description->setText(site ? tr("%1, port %2").arg(site->host).arg(site->port) : QString());
    m_title->setAccessibleName(m_title->text());
    m_description->setAccessibleName(m_description->text());
}

} // namespace Orvanta
