/*
 * Builds a fixed-width About dialog once, in its constructor: labels stacked in one vertical
 * layout, with nothing to update afterwards. The version, build number and homepage come in as
 * preprocessor macros, which the build may set and which otherwise get a definition here.
 * versionText() is static and takes its parts as arguments, so its wording can be had without
 * creating a dialog.
 */
#include "ui/shell/aboutview.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/icons.h"

#ifndef ORVANTA_SHORT_VERSION
// A build that sets these macros must give string literals, because QStringLiteral below accepts
// nothing else.
#define ORVANTA_SHORT_VERSION ""
#endif
#ifndef ORVANTA_BUILD_NUMBER
#define ORVANTA_BUILD_NUMBER ""
#endif
#ifndef ORVANTA_HOMEPAGE
#define ORVANTA_HOMEPAGE ""
#endif

namespace Orvanta {

AboutView::AboutView(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutView"));
    setWindowTitle(tr("About Orvanta"));
    setupLayout();
}

QString AboutView::versionText(const QString &shortVersion, const QString &buildNumber)
{
    // Both parts go into one arg() call, so a "%" sequence inside the first is not replaced by the
    // second. For "2.3" and an empty build number the result is "Version 2.3 (1)".
    return tr("Version %1 (%2)")
        .arg(shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion,
            buildNumber.isEmpty() ? QStringLiteral("1") : buildNumber);
}

void AboutView::setupLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // The dialog takes the layout's size hint as its size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const QIcon icon = Icons::application();
    // Without an icon no label is added, so no gap is left above the name.
    if (!icon.isNull()) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("icon"));
        // Drawn for the screen's scale: at a ratio of 2 the pixmap has up to 192 pixels a side and
        // still takes 96 on screen.
        iconLabel->setPixmap(icon.pixmap(QSize(96, 96), devicePixelRatioF()));
        iconLabel->setAlignment(Qt::AlignCenter);
        layout->addWidget(iconLabel, 0, Qt::AlignHCenter);
    }

    auto *name = new QLabel(tr("Orvanta"), this);
    name->setObjectName(QStringLiteral("name"));
    name->setTextFormat(Qt::PlainText);
    QFont titleFont = name->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setWeight(QFont::DemiBold);
    name->setFont(titleFont);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    auto *version = new QLabel(
        versionText(QStringLiteral(ORVANTA_SHORT_VERSION), QStringLiteral(ORVANTA_BUILD_NUMBER)),
        this);
    version->setObjectName(QStringLiteral("version"));
    version->setTextFormat(Qt::PlainText);
    version->setForegroundRole(QPalette::PlaceholderText);
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);

    auto *copyright = new QLabel(tr("Copyright © 2026 The Orvanta developers"), this);
    copyright->setObjectName(QStringLiteral("copyright"));
    auto *licence
        = new QLabel(tr("Free software under the GNU General Public License, version 3 or later "
                        "(GPL-3.0-or-later)"),
            this);
    licence->setObjectName(QStringLiteral("licence"));
    for (QLabel *label : {copyright, licence}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    const QString homepage = QStringLiteral(ORVANTA_HOMEPAGE);
    // The address is escaped because this label, unlike the others, is read as rich text.
    auto *address
        = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(homepage.toHtmlEscaped()), this);
    address->setObjectName(QStringLiteral("address"));
    address->setTextFormat(Qt::RichText);
    address->setOpenExternalLinks(true);
    address->setAlignment(Qt::AlignCenter);
    address->setAccessibleName(homepage);
    layout->addWidget(address);

    // The width is fixed; the height follows the content.
    const int inner = 320 - 48;
    // 320 less the two side margins of 24 leaves 272. Wrapped labels need a fixed width to work
    // out their height.
    for (QLabel *label : {name, version, copyright, licence, address})
        label->setFixedWidth(inner);
}

} // namespace Orvanta
