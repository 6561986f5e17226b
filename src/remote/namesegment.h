#pragma once

#include <QString>
#include <QStringView>

namespace Orvanta {

/// Why a name from a listing cannot stand for one file or folder inside its directory.
enum class NameSegmentProblem {
    none,
    empty,
    /// "." or "..": the directory itself or its parent.
    dotName,
    /// A "/" would reach into another directory.
    containsSlash,
    containsNul,
    /// A carriage return or line feed cannot be sent back in a command.
    containsLineBreak,
};

/// Whether @p name is exactly one path segment that is safe to join to a directory, on the
/// server and on the local disk.
NameSegmentProblem nameSegmentProblem(QStringView name);

/// A listed name (or a path built with one) made safe to show: a NUL, carriage return or line
/// feed becomes U+FFFD, so that it can neither end the text nor break its line.
QString shownName(QString name);

} // namespace Orvanta
