/*
 * Shows the state of the session in one row and keeps no copy of that state. Signals from the
 * session lead to updateContents() for the dot and the title, and to updateLock() for the lock;
 * both read the session afresh. The title is composed in title() and shortened to the label's
 * width in updateElidedTitle(), which also runs on each resize.
 */
#include "ui/shell/connectionbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "session/sessionmanager.h"
#include "ui/trust/certificatedetails.h"
#include "ui/trust/hostkeydetails.h"
#include "ui/trust/certificatewindow.h"
#include "ui/widgets/toolbutton.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

// Draws a filled circle 8 units wide for a screen of the given ratio; at 1.5 the pixmap has 12 by
// 12 pixels.
QPixmap dot(const QColor &color, qreal ratio)
{
    QPixmap pixmap(QSize(8, 8) * ratio);
    // Set before the painter starts, so that the 8 by 8 circle below is in logical units and fills
    // the whole pixmap.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return pixmap;
}

} // namespace

ConnectionBar::ConnectionBar(SessionManager &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("ConnectionBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    auto *row = new QHBoxLayout(this);
    m_dot = new QLabel(this);
    row->addWidget(m_dot);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TextStyle::headline(font()));
    // The label's own width hint is ignored, so a long site name cannot push the bar wider; the
    // stretch gives it the room left over.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    m_lock = makeToolButton(
        QStringLiteral("lock"), QStringLiteral("lock.fill"), tr("Encrypted connection"), this);
    row->addWidget(m_lock);
    m_disconnect = makeToolButton(
        QStringLiteral("disconnect"), QStringLiteral("power"), tr("Disconnect"), this);
    row->addWidget(m_disconnect);

    // The bar changes nothing itself on a click; it follows when the session reports its new
    // state.
    connect(m_disconnect, &QToolButton::clicked, &m_session, &SessionManager::disconnect);
    connect(&m_session, &SessionManager::isConnectedChanged, this, &ConnectionBar::updateContents);
    connect(
        &m_session, &SessionManager::isConnectionLostChanged, this, &ConnectionBar::updateContents);
    connect(&m_session, &SessionManager::currentSiteChanged, this, &ConnectionBar::updateContents);
    connect(m_lock, &QToolButton::clicked, this, &ConnectionBar::showCertificate);
    connect(
        &m_session, &SessionManager::connectionIdentityChanged, this, &ConnectionBar::updateLock);
    // The signals report changes only, so the first state is filled in by hand.
    updateContents();
    updateLock();
}

QString ConnectionBar::title() const
{
    const std::optional<Site> &site = m_session.currentSite();
    QString name = site ? site->name : tr("Connected");
    if (m_session.isConnectionLost())
        return tr("%1 — connection closed by the server; the next action reconnects").arg(name);
    return name;
}

void ConnectionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateElidedTitle();
}

void ConnectionBar::updateContents()
{
    // A lost connection turns the dot gray even while the session still counts as connected.
    const bool live = m_session.isConnected() && !m_session.isConnectionLost();
    m_dot->setPixmap(dot(live ? SystemColor::green : SystemColor::gray, devicePixelRatioF()));
    // Assistive tools get the full title, not the shortened one.
    m_title->setAccessibleName(title());
    updateElidedTitle();
}

void ConnectionBar::updateLock()
{
    const std::optional<ServerIdentity> &identity = m_session.connectionIdentity();
    m_lock->setVisible(identity.has_value());
    if (!identity)
        return;
    // std::get below throws if the identity holds neither type, so a further kind of identity
    // needs its own branch here.
    const auto *key = std::get_if<HostKeyInfo>(&*identity);
    const QString details = key ? hostKeyDetailText(*key)
                                : certificateDetailText(std::get<CertificateInfo>(*identity));
    // The details are the server's own text: escaped, so that none of it is read as markup.
    m_lock->setToolTip(QStringLiteral("<p style='white-space:pre'>")
        + (tr("Encrypted connection") + u'\n' + details).toHtmlEscaped() + QStringLiteral("</p>"));
    // Not escaped, unlike the tooltip, which is marked up.
    m_lock->setAccessibleDescription(details);
}

void ConnectionBar::showCertificate()
{
    if (const std::optional<ServerIdentity> &identity = m_session.connectionIdentity())
        (new CertificateWindow(*identity, window()))->open();
}

void ConnectionBar::updateElidedTitle()
{
    // Starts from the full title, not from the label's text, so a widened bar shows the cut part
    // again.
    const QString full = title();
    m_title->setText(
        m_title->fontMetrics().elidedText(full, Qt::ElideRight, std::max(m_title->width(), 1)));
}

} // namespace Orvanta
