#include "ui/widgets/icons.h"

#include <array>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStyle>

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
    /// drawn with colours of their own and are shown as they are.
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
    SymbolIcon {u"network", u"network-workgroup", QStyle::SP_DriveNetIcon},
    SymbolIcon {u"power", u"system-shutdown", QStyle::SP_BrowserStop, false, u":/images/power.svg"},
    SymbolIcon {
        u"lock.fill", u"channel-secure", QStyle::SP_DialogApplyButton, false, u":/images/lock.svg"},
    SymbolIcon {u"arrow.up", u"go-up", QStyle::SP_ArrowUp, true, u":/images/arrow-up.svg"},
    SymbolIcon {u"arrow.clockwise", u"view-refresh", QStyle::SP_BrowserReload},
    SymbolIcon {u"arrow.down", u"go-down", QStyle::SP_ArrowDown, true, u":/images/arrow-down.svg"},
    SymbolIcon {u"folder", u"folder", QStyle::SP_DirIcon, true},
    SymbolIcon {u"folder.fill", u"folder", QStyle::SP_DirIcon, true},
    SymbolIcon {u"folder.badge.plus", u"folder-new", QStyle::SP_FileDialogNewFolder},
    SymbolIcon {u"doc.fill", u"text-x-generic", QStyle::SP_FileIcon, true},
    SymbolIcon {u"arrow.down.circle", u"document-save", QStyle::SP_DialogSaveButton},
    SymbolIcon {u"trash", u"edit-delete", QStyle::SP_TrashIcon},
    SymbolIcon {u"xmark", u"process-stop", QStyle::SP_DialogCancelButton},
    SymbolIcon {u"pencil", u"document-edit", QStyle::SP_FileDialogDetailedView},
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
        return QIcon(entry->ownDrawing.toString());
    }
    return QApplication::style()->standardIcon(entry->fallback);
}

QPixmap colored(const QString &name, QSize size, const QColor &color, qreal devicePixelRatio)
{
    const SymbolIcon *entry = findSymbol(name);
    const QIcon icon = symbol(name);
    if (entry && (desktopHasIconTheme() || entry->fallbackTakesColor))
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
