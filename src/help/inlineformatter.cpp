/*
 * Converts one Markdown text to Qt rich text in two passes. A regular expression first unwraps
 * links to ".md" pages, then md4c parses the UTF-8 form and calls the static RichTextWriter
 * callbacks, which reach the writer through the userdata pointer and append to its one HTML
 * string. Link targets pass through isOpenableLink(); a refused link keeps its text but gets no
 * tag.
 */
#include "help/inlineformatter.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>

#include <md4c.h>

namespace Orvanta {

namespace {

QString removeHelpPageLinks(const QString &text)
{
    // "[Setup](setup.md)" becomes "Setup". The target has to end in ".md", so "setup.md#ports" is
    // left for the link check, which refuses it for having no scheme.
    const QRegularExpression pageLink(QStringLiteral(R"(\[([^\]]+)\]\([^)]+\.md\))"));
    if (!pageLink.isValid())
        return text;
    QString result = text;
    return result.replace(pageLink, QStringLiteral(R"(\1)"));
}

QString fromUtf8(const MD_CHAR *text, MD_SIZE size)
{
    return QString::fromUtf8(text, static_cast<qsizetype>(size));
}

/// Collects the rich text while md4c walks the spans of one text.
class RichTextWriter final
{
public:
    static int enterBlock(MD_BLOCKTYPE, void *, void *userdata)
    {
        // Texts of several blocks (a lone CR can start one) are kept apart by a space.
        writer(userdata).m_separatorPending = !writer(userdata).m_html.isEmpty();
        return 0;
    }

    // md4c stops parsing when a callback returns anything but 0, so even the callbacks with
    // nothing to do return it.
    static int leaveBlock(MD_BLOCKTYPE, void *, void *) { return 0; }

    static int enterSpan(MD_SPANTYPE type, void *detail, void *userdata)
    {
        RichTextWriter &self = writer(userdata);
        switch (type) {
        case MD_SPAN_EM:
            self.write(QStringLiteral("<i>"));
            break;
        case MD_SPAN_STRONG:
            self.write(QStringLiteral("<b>"));
            break;
        case MD_SPAN_CODE:
            self.write(QStringLiteral("<code>"));
            break;
        case MD_SPAN_DEL:
            self.write(QStringLiteral("<s>"));
            break;
        case MD_SPAN_A:
            self.enterLink(*static_cast<const MD_SPAN_A_DETAIL *>(detail));
            break;
        default:
            // Images show their alternative text only; nothing is ever loaded.
            break;
        }
        return 0;
    }

    static int leaveSpan(MD_SPANTYPE type, void *, void *userdata)
    {
        RichTextWriter &self = writer(userdata);
        switch (type) {
        case MD_SPAN_EM:
            self.write(QStringLiteral("</i>"));
            break;
        case MD_SPAN_STRONG:
            self.write(QStringLiteral("</b>"));
            break;
        case MD_SPAN_CODE:
            self.write(QStringLiteral("</code>"));
            break;
        case MD_SPAN_DEL:
            self.write(QStringLiteral("</s>"));
            break;
        case MD_SPAN_A:
            // Takes the decision enterLink() stored for this link, so that a refused link leaves
            // no stray closing tag.
            if (self.m_openLinks.takeLast())
                self.write(QStringLiteral("</a>"));
            break;
        default:
            break;
        }
        return 0;
    }

    static int text(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *userdata)
    {
        RichTextWriter &self = writer(userdata);
        switch (type) {
        case MD_TEXT_NULLCHAR:
            self.write(QString(QChar::ReplacementCharacter));
            break;
        case MD_TEXT_BR:
        case MD_TEXT_SOFTBR:
            self.write(QStringLiteral(" "));
            break;
        case MD_TEXT_ENTITY:
            // md4c hands over only well-formed entity references; Qt's rich text decodes them.
            self.write(fromUtf8(text, size));
            break;
        default:
            // Raw HTML arrives here as ordinary text because of MD_FLAG_NOHTML, so "<b>" is shown
            // as typed, as "&lt;b&gt;".
            self.write(fromUtf8(text, size).toHtmlEscaped());
            break;
        }
        return 0;
    }

    QString html() const { return m_html; }

private:
    static RichTextWriter &writer(void *userdata)
    {
        return *static_cast<RichTextWriter *>(userdata);
    }

    // Output has to go through here, not straight to m_html, or a pending separator would be lost
    // or land in the wrong place.
    void write(const QString &html)
    {
        if (m_separatorPending) {
            m_html += u' ';
            m_separatorPending = false;
        }
        m_html += html;
    }

    void enterLink(const MD_SPAN_A_DETAIL &detail)
    {
        const QUrl url(fromUtf8(detail.href.text, detail.href.size));
        const bool openable = isOpenableLink(url);
        // Recorded for refused links too, since leaveSpan() takes one entry off for each link it
        // closes.
        m_openLinks.append(openable);
        if (openable) {
            const QString href = url.toString(QUrl::FullyEncoded);
            // Escaping also covers double quotes, so a target cannot end the attribute early.
            write(QStringLiteral("<a href=\"%1\">").arg(href.toHtmlEscaped()));
        }
    }

    QString m_html;
    // One entry per link entered and not yet left: whether its opening tag was written.
    QList<bool> m_openLinks;
    bool m_separatorPending = false;
};

} // namespace

bool isOpenableLink(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    // A mailto URL has no host, so its path, the address, must be present instead: "mailto:" alone
    // is refused.
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString formatInline(const QString &text)
{
    const QString markdown = removeHelpPageLinks(text);
    // Held in a variable because md4c reads from this buffer during the whole parse.
    const QByteArray utf8 = markdown.toUtf8();

    // Zeroing also sets abi_version to 0, the value md4c requires, and leaves the optional
    // callbacks unset.
    MD_PARSER parser {};
    parser.flags = MD_FLAG_STRIKETHROUGH | MD_FLAG_NOHTML;
    parser.enter_block = &RichTextWriter::enterBlock;
    parser.leave_block = &RichTextWriter::leaveBlock;
    parser.enter_span = &RichTextWriter::enterSpan;
    parser.leave_span = &RichTextWriter::leaveSpan;
    parser.text = &RichTextWriter::text;

    RichTextWriter writer;
    // Partial output in the writer is dropped on failure; the fallback is the text with its page
    // links already unwrapped.
    if (md_parse(utf8.constData(), static_cast<MD_SIZE>(utf8.size()), &parser, &writer) != 0)
        return markdown.toHtmlEscaped();
    return writer.html();
}

} // namespace Orvanta
