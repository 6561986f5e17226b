#include "ui/shell/aboutview.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/icons.h"

#ifndef ORVANTA_SHORT_VERSION
#define ORVANTA_SHORT_VERSION ""
#endif
#ifndef ORVANTA_BUILD_NUMBER
#define ORVANTA_BUILD_NUMBER ""
#endif

namespace Orvanta {

AboutView::AboutView(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutView"));
    setupLayout();
}

QString AboutView::versionText(const QString &shortVersion, const QString &buildNumber)
{
    return tr("Version %1 (%2)")
        .arg(shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion,
            buildNumber.isEmpty() ? QStringLiteral("1") : buildNumber);
}

void AboutView::setupLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const QIcon icon = Icons::application();
    if (!icon.isNull()) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("icon"));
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

    // The width is fixed; the height follows the content.
    const int inner = 320 - 48;
    for (QLabel *label : {name, version})
        label->setFixedWidth(inner);
}

} // namespace Orvanta
