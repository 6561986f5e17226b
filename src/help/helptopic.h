#pragma once

#include <QList>
#include <QString>

namespace Orvanta {

/// @brief One help page: its id (the file name without its last extension), its title (the
/// first "# " heading, or the id) and its whole text. Topics are compared field by field.
struct HelpTopic final
{
    QString id;
    QString title;
    QString content;

    /// The pages of the application's "Help" folder: beside the executable in the build tree,
    /// or in share/orvanta/Help beside the installed executable's bin folder.
    static QList<HelpTopic> all();

    /// The pages of one folder: every readable UTF-8 file, hidden ones included, with
    /// "getting-started" first and the others by title, compared code point by code point
    /// after NFC normalisation; equal titles keep the folder's listing order. Never fails: a
    /// missing folder gives no topics, an unreadable page is left out.
    static QList<HelpTopic> all(const QString &folder);

    friend bool operator==(const HelpTopic &, const HelpTopic &) = default;
};

size_t qHash(const HelpTopic &topic, size_t seed = 0) noexcept;

} // namespace Orvanta
