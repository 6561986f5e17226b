/*
 * Builds roff source for a manual page out of a ProgramDescription. manualPage() joins the
 * sections in their fixed order, and each section function returns complete lines ending in a
 * newline, so the pieces can simply be concatenated. Sections made from an empty list of terms,
 * examples or references vanish together with their heading. Text from the description goes
 * through roffEscaped() exactly once, just before the markup is put around it; escaping it again
 * would print the escapes themselves.
 */
#include "commandline/manualpage.h"

#include <QRegularExpression>

#include "commandline/programdescription.h"

using namespace Qt::StringLiterals;

namespace Orvanta {

namespace {

QString bold(const QString &text)
{
    // Only the text is escaped. The font changes around it have to keep their backslashes to work
    // as roff requests.
    return u"\\fB"_s + roffEscaped(text) + u"\\fR"_s;
}

QString italic(const QString &text)
{
    return u"\\fI"_s + roffEscaped(text) + u"\\fR"_s;
}

// Gives "--name, --other VALUE" with the names in bold and the value in italics. The result is
// already escaped markup, so callers must not escape it again.
QString optionTerm(const OptionDescription &option)
{
    QStringList names;
    for (const QString &name : option.names)
        names.append(bold(u"--"_s + name));
    QString term = names.join(u", "_s);
    if (!option.valueName.isEmpty())
        term += u' ' + italic(option.valueName);
    return term;
}

/// The short text of --help as a sentence, followed by the details.
QString sentences(const DescribedTerm &item)
{
    QString text = item.description;
    if (!text.isEmpty()) {
        // "print the version and exit" becomes "Print the version and exit." A description that
        // already ends in a full stop keeps just that one.
        text[0] = text[0].toUpper();
        if (!text.endsWith(u'.'))
            text += u'.';
    }
    // The separating space is left out when there is no description, because a roff line starting
    // with a space would break the paragraph.
    if (!item.details.isEmpty())
        text += (text.isEmpty() ? QString() : u" "_s) + item.details;
    return roffEscaped(text);
}

QString section(const QString &title)
{
    return u".SH "_s + title + u'\n';
}

// The tag has to be alone on the line after .TP; the text below it becomes the indented body.
QString taggedParagraph(const QString &tag, const QString &text)
{
    return u".TP\n"_s + tag + u'\n' + text + u'\n';
}

QString termList(const QString &title, const QList<DescribedTerm> &items, bool italicTerms)
{
    if (items.isEmpty())
        return {};
    QString text = section(title);
    for (const DescribedTerm &item : items)
        text += taggedParagraph(italicTerms ? italic(item.term) : bold(item.term), sentences(item));
    return text;
}

QString synopsisSection(const ProgramDescription &program)
{
    QString text = section(u"SYNOPSIS"_s) + bold(program.name);
    // Only the program's own options go on this line. The standard ones follow as a second form,
    // after a line break: "name --help | --version".
    for (const OptionDescription &option : program.options)
        text += u" ["_s + optionTerm(option) + u']';
    if (!program.arguments.isEmpty())
        text += u' ' + roffEscaped(program.arguments);
    text += u"\n.br\n"_s + bold(program.name);
    QStringList standard;
    for (const OptionDescription &option : standardOptions())
        standard.append(optionTerm(option));
    return text + u' ' + standard.join(u" | "_s) + u'\n';
}

QString descriptionSection(const ProgramDescription &program)
{
    QStringList paragraphs;
    for (const QString &paragraph : program.description)
        paragraphs.append(roffEscaped(paragraph));
    return section(u"DESCRIPTION"_s) + paragraphs.join(u"\n.PP\n"_s) + u'\n';
}

QString optionsSection(const ProgramDescription &program)
{
    QString text = section(u"OPTIONS"_s);
    // An option has no term or details of its own to pass on, so only its description is turned
    // into a sentence.
    for (const OptionDescription &option : allOptions(program))
        text += taggedParagraph(optionTerm(option), sentences({{}, option.description, {}}));
    return text;
}

QString examplesSection(const ProgramDescription &program)
{
    if (program.examples.isEmpty())
        return {};
    QString text = section(u"EXAMPLES"_s);
    for (const DescribedTerm &example : program.examples) {
        // The explanation comes first, then the command line, indented by .RS and kept unfilled by
        // .nf so that its line breaks survive. Each .fi and .RE closes its block before the next
        // example starts.
        text += u".PP\n"_s + sentences({{}, example.description, example.details})
            + u"\n.PP\n.RS\n.nf\n"_s + roffEscaped(example.term) + u"\n.fi\n.RE\n"_s;
    }
    return text;
}

QString seeAlsoSection(const ProgramDescription &program)
{
    if (program.seeAlso.isEmpty())
        return {};
    // Splits "orvanta(1)" into the name and a one-digit section. Anything else, such as a section
    // with a letter suffix, is printed as plain text.
    static const QRegularExpression reference(uR"(^(.+)\((\d)\)$)"_s);
    QStringList references;
    for (const QString &page : program.seeAlso) {
        const QRegularExpressionMatch match = reference.match(page);
        references.append(match.hasMatch()
                ? u".BR "_s + roffEscaped(match.captured(1)) + u" ("_s + match.captured(2) + u')'
                : roffEscaped(page));
    }
    // The comma ends up attached to the section number, and the newline lets the next .BR start
    // its own line, where roff needs it to be recognised as a macro.
    return section(u"SEE ALSO"_s) + references.join(u",\n"_s) + u'\n';
}

} // namespace

QString roffEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // The start of the text counts as a line start, since the caller may place it there. ".config"
    // becomes "\&.config"; the added \& prints nothing.
    bool lineStart = true;
    for (QChar c : text) {
        if (lineStart && (c == u'.' || c == u'\''))
            escaped += u"\\&"_s;
        if (c == u'\\')
            escaped += u"\\e"_s;
        else if (c == u'-')
            escaped += u"\\-"_s;
        else
            escaped += c;
        lineStart = c == u'\n';
    }
    return escaped;
}

QString manualPage(const ProgramDescription &program)
{
    const QString header = u".TH "_s + roffEscaped(program.name.toUpper()) + u" 1 \"\" \"Orvanta "_s
        + projectVersion() + u"\" \"User Commands\"\n"_s;
    // The name, an escaped hyphen and the summary on one line are the form that whatis and apropos
    // look for.
    const QString name = section(u"NAME"_s) + roffEscaped(program.name) + u" \\- "_s
        + roffEscaped(program.summary) + u'\n';
    return header + name + synopsisSection(program) + descriptionSection(program)
        + termList(u"COMMANDS"_s, program.commands, false) + optionsSection(program)
        + termList(u"EXIT STATUS"_s, program.exitStatuses, false)
        + termList(u"FILES"_s, program.files, true) + examplesSection(program)
        + seeAlsoSection(program);
}

} // namespace Orvanta
