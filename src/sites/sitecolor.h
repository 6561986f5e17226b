#pragma once

#include <optional>

#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

namespace Orvanta {

/// @brief The colour tag of a saved site; its raw value is its stored form.
enum class SiteColor { blue, gray, green, orange, purple, red, white, yellow };

/// The case name in lower case ("blue").
QString rawValue(SiteColor color);

/// The case whose raw value is exactly @p rawValue (case-sensitive), otherwise nothing.
std::optional<SiteColor> siteColorFromRawValue(QStringView rawValue);

/// The name of the colour-ball image: "ball-" followed by the raw value.
QString assetName(SiteColor color);

/// Every case in declaration order, the order the colour picker offers them.
QList<SiteColor> allSiteColors();

size_t qHash(SiteColor color, size_t seed = 0) noexcept;

} // namespace Orvanta

Q_DECLARE_METATYPE(Orvanta::SiteColor)
