#include "ui/icons.h"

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
};

// Symbol names used by the views, their freedesktop theme names and a style icon for
// desktops without an icon theme.
constexpr std::array symbolTable{
    SymbolIcon{u"plus", u"list-add", QStyle::SP_FileDialogNewFolder},
    SymbolIcon{u"server.rack", u"network-server", QStyle::SP_DriveNetIcon},
    SymbolIcon{u"network", u"network-workgroup", QStyle::SP_DriveNetIcon},
    SymbolIcon{u"power", u"system-shutdown", QStyle::SP_BrowserStop},
    SymbolIcon{u"arrow.up", u"go-up", QStyle::SP_ArrowUp},
    SymbolIcon{u"arrow.clockwise", u"view-refresh", QStyle::SP_BrowserReload},
    SymbolIcon{u"arrow.down", u"go-down", QStyle::SP_ArrowDown},
    SymbolIcon{u"folder", u"folder", QStyle::SP_DirIcon},
    SymbolIcon{u"folder.fill", u"folder", QStyle::SP_DirIcon},
    SymbolIcon{u"doc.fill", u"text-x-generic", QStyle::SP_FileIcon},
    SymbolIcon{u"arrow.down.circle", u"document-save", QStyle::SP_DialogSaveButton},
    SymbolIcon{u"trash", u"edit-delete", QStyle::SP_TrashIcon},
    SymbolIcon{u"pencil", u"document-edit", QStyle::SP_FileDialogDetailedView},
};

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
    for (const SymbolIcon &entry : symbolTable) {
        if (entry.symbol != name)
            continue;
        // Without a theme chosen by the desktop, only the bare "hicolor" set is searched,
        // which holds application icons rather than these symbols.
        const QString desktopTheme = QIcon::themeName();
        if (desktopTheme.isEmpty() || desktopTheme == u"hicolor")
            return QApplication::style()->standardIcon(entry.fallback);
        const QString themeName = entry.themeName.toString();
        if (QIcon::hasThemeIcon(themeName))
            return QIcon::fromTheme(themeName);
        // Some themes ship only the symbolic variant of their action icons.
        const QString symbolicName = themeName + QLatin1String("-symbolic");
        if (QIcon::hasThemeIcon(symbolicName))
            return QIcon::fromTheme(symbolicName);
        return QApplication::style()->standardIcon(entry.fallback);
    }
    return {};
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
