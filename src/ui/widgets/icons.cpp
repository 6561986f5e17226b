#include "ui/widgets/icons.h"

#include <array>

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>

static void initOrvantaResources()
{
    Q_INIT_RESOURCE(orvanta);
}

namespace Orvanta::Icons {

namespace {

struct SymbolIcon
{
    QStringView symbol;
    QStringView themeName;
    QStyle::StandardPixmap fallback;
    /// The style icon is a plain shape that can take the view's colour; the others are
    /// drawn with colours of their own and are shown as they are. Our own drawings are
    /// plain shapes too.
    bool fallbackTakesColor = false;
    /// A drawing of our own, used instead of the style icon where the style has no fitting
    /// one or the views colour it.
    QStringView ownDrawing = {};
};

// Symbol names used by the views, their freedesktop theme names and a style icon (or a
// drawing of our own) for desktops without an icon theme.
constexpr std::array symbolTable {
    SymbolIcon {u"plus", u"list-add", QStyle::SP_FileDialogNewFolder, false, u":/images/plus.svg"},
    SymbolIcon {u"server.rack", u"network-server", QStyle::SP_DriveNetIcon},
    SymbolIcon {
        u"network", u"network-workgroup", QStyle::SP_DriveNetIcon, false, u":/images/network.svg"},
    SymbolIcon {u"power", u"system-shutdown", QStyle::SP_BrowserStop, false, u":/images/power.svg"},
    SymbolIcon {
        u"lock.fill", u"channel-secure", QStyle::SP_DialogApplyButton, false, u":/images/lock.svg"},
    SymbolIcon {u"arrow.up", u"go-up", QStyle::SP_ArrowUp, true, u":/images/arrow-up.svg"},
    SymbolIcon {u"arrow.clockwise", u"view-refresh", QStyle::SP_BrowserReload},
    SymbolIcon {u"square.and.arrow.up", u"document-send", QStyle::SP_ArrowUp, false,
        u":/images/upload.svg"},
    SymbolIcon {u"arrow.down", u"go-down", QStyle::SP_ArrowDown, true, u":/images/arrow-down.svg"},
    SymbolIcon {u"folder", u"folder", QStyle::SP_DirIcon, true},
    SymbolIcon {u"folder.fill", u"folder", QStyle::SP_DirIcon, true},
    SymbolIcon {u"folder.badge.plus", u"folder-new", QStyle::SP_FileDialogNewFolder},
    SymbolIcon {u"doc.fill", u"text-x-generic", QStyle::SP_FileIcon, true},
    SymbolIcon {u"arrow.down.circle", u"document-save", QStyle::SP_DialogSaveButton},
    SymbolIcon {u"trash", u"edit-delete", QStyle::SP_TrashIcon},
    SymbolIcon {u"xmark", u"process-stop", QStyle::SP_DialogCancelButton},
    SymbolIcon {u"play.fill", u"media-playback-start", QStyle::SP_MediaPlay},
    SymbolIcon {u"pencil", u"document-edit", QStyle::SP_FileDialogDetailedView},
};

/// One of our own drawings, painted in the text colour of the application's palette at the
/// moment it is drawn, so that it reads on light and dark palettes alike and follows a
/// palette change without being made again.
class PaletteIconEngine final : public QIconEngine
{
public:
    explicit PaletteIconEngine(const QString &path)
        : m_path(path)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        QPixmap drawing(size * scale);
        drawing.fill(Qt::transparent);
        {
            QPainter painter(&drawing);
            QSvgRenderer(m_path).render(&painter, QRectF(QPointF(0, 0), QSizeF(drawing.size())));
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(drawing.rect(), colorFor(mode));
        }
        drawing.setDevicePixelRatio(scale);
        return drawing;
    }

    QIconEngine *clone() const override { return new PaletteIconEngine(m_path); }
    QString key() const override { return QStringLiteral("OrvantaPaletteIconEngine"); }

private:
    static QColor colorFor(QIcon::Mode mode)
    {
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case QIcon::Normal:
        case QIcon::Active:
            break;
        }
        return palette.color(QPalette::Active, QPalette::WindowText);
    }

    QString m_path;
};

bool desktopHasIconTheme()
{
    // Without a theme chosen by the desktop, only the bare "hicolor" set is searched,
    // which holds application icons rather than these symbols.
    const QString theme = QIcon::themeName();
    return !theme.isEmpty() && theme != u"hicolor";
}

const SymbolIcon *findSymbol(const QString &name)
{
    for (const SymbolIcon &entry : symbolTable) {
        if (entry.symbol == name)
            return &entry;
    }
    return nullptr;
}

void ensureResources()
{
    static const bool initialised = [] {
        initOrvantaResources();
        return true;
    }();
    Q_UNUSED(initialised);
}

} // namespace

QIcon symbol(const QString &name)
{
    const SymbolIcon *entry = findSymbol(name);
    if (!entry)
        return {};
    if (desktopHasIconTheme()) {
        const QString themeName = entry->themeName.toString();
        if (QIcon::hasThemeIcon(themeName))
            return QIcon::fromTheme(themeName);
        // Some themes ship only the symbolic variant of their action icons.
        const QString symbolicName = themeName + QLatin1String("-symbolic");
        if (QIcon::hasThemeIcon(symbolicName))
            return QIcon::fromTheme(symbolicName);
    }
    if (!entry->ownDrawing.isEmpty()) {
        ensureResources();
        return QIcon(new PaletteIconEngine(entry->ownDrawing.toString()));
    }
    return QApplication::style()->standardIcon(entry->fallback);
}

QPixmap colored(const QString &name, QSize size, const QColor &color, qreal devicePixelRatio)
{
    const SymbolIcon *entry = findSymbol(name);
    const QIcon icon = symbol(name);
    if (entry
        && (desktopHasIconTheme() || entry->fallbackTakesColor || !entry->ownDrawing.isEmpty()))
        return tinted(icon, size, color, devicePixelRatio);
    return icon.pixmap(size, devicePixelRatio);
}

QPixmap tinted(const QIcon &icon, QSize size, const QColor &color, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    icon.paint(&painter, QRect(QPoint(0, 0), size));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), size), color);
    return pixmap;
}

QIcon ball(const QString &assetName)
{
    ensureResources();
    return QIcon(QStringLiteral(":/images/%1.svg").arg(assetName));
}

QIcon application()
{
    ensureResources();
    const QString path = QStringLiteral(":/images/orvanta.svg");
    if (!QFile::exists(path))
        return {};
    return QIcon(path);
}

} // namespace Orvanta::Icons
