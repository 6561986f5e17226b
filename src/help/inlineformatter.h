#pragma once

#include <QString>

class QUrl;

namespace Orvanta {

/// Turns one raw text of a help page into Qt rich text: links to other help pages (".md"
/// targets) become their plain text, then emphasis, strong emphasis, code spans,
/// strikethrough and links become HTML tags; all other text is HTML-escaped. Block markup
/// is not rendered as blocks. Never fails: text the Markdown parser rejects comes back as
/// escaped plain text. Needs no QApplication.
QString formatInline(const QString &text);

/// True when a link target may be offered as a clickable link and opened in the user's
/// browser: absolute http, https and mailto URLs only.
bool isOpenableLink(const QUrl &url);

} // namespace Orvanta
