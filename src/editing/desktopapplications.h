#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Orvanta {

/// @brief The applications the desktop's entries (.desktop files in the XDG applications
/// folders) register for a type of file, and the command that opens a file in one.
namespace DesktopApplications {

struct Application
{
    /// The desktop file id ("org.gnome.TextEditor.desktop").
    QString id;
    QString name;
    /// The Exec line as written.
    QString exec;
    friend bool operator==(const Application &, const Application &) = default;
};

/// The shown applications whose MimeType lists one of @p mimeTypes, by name; an entry in a
/// folder earlier in @p folders hides one with the same id further on.
QList<Application> forTypes(const QStringList &mimeTypes, const QStringList &folders);

/// The program and its arguments that open @p localPath with the Exec line @p exec: the
/// file goes in as one argument where the line has %f/%F (a path) or %u/%U (a file URL),
/// or after the others when it has none; other field codes are dropped. Empty when the line
/// names no program.
QStringList commandFor(const QString &exec, const QString &localPath);

} // namespace DesktopApplications

} // namespace Orvanta
