/*
 * Composes the plain-text usage, help and version output from a ProgramDescription and supplies
 * the options shared by all programs. helpText() extends usageText(), which in turn starts with
 * synopsis(). The combined list from allOptions() is also what the parser and the manual page use,
 * so a standard option added here reaches all three.
 */
#include "commandline/programdescription.h"

#ifndef ORVANTA_VERSION
// Used only when the build defines no version. A definition from the build must be a quoted string
// literal, because QStringLiteral needs one.
#define ORVANTA_VERSION "1.0"
#endif

using namespace Qt::StringLiterals;

namespace Orvanta {

namespace {

/// Terms and their texts line up in one column, as in the usage text.
constexpr qsizetype termWidth = 20;

QString optionTerm(const OptionDescription &option)
{
    QStringList names;
    for (const QString &name : option.names)
        names.append(u"--"_s + name);
    QString term = names.join(u", "_s);
    if (!option.valueName.isEmpty())
        term += u' ' + option.valueName;
    return term;
}

QString indentedLine(const QString &term, const QString &description)
{
    if (description.isEmpty())
        return u"  "_s + term + u'\n';
    // A term of up to 18 characters is padded to 20, leaving at least two spaces before the
    // description. A term of 19 or more gets two spaces appended and pushes its description out of
    // the column.
    const QString padded
        = term.size() < termWidth - 1 ? term.leftJustified(termWidth) : term + u"  "_s;
    return u"  "_s + padded + description + u'\n';
}

} // namespace

QList<OptionDescription> standardOptions()
{
    return {
        {{u"help"_s}, {}, u"print this help and exit"_s},
        {{u"version"_s}, {}, u"print the version and exit"_s},
    };
}

QList<OptionDescription> allOptions(const ProgramDescription &program)
{
    return program.options + standardOptions();
}

QString synopsis(const ProgramDescription &program)
{
    QString line = program.name;
    // The standard options are left out here to keep the usage line short; helpText() lists them.
    for (const OptionDescription &option : program.options)
        line += u" ["_s + optionTerm(option) + u']';
    if (!program.arguments.isEmpty())
        line += u' ' + program.arguments;
    return line;
}

QString usageText(const ProgramDescription &program)
{
    QString text = u"usage: "_s + synopsis(program) + u'\n';
    for (const DescribedTerm &command : program.commands)
        text += indentedLine(command.term, command.description);
    return text;
}

QString helpText(const ProgramDescription &program)
{
    QString text = usageText(program) + u"\noptions:\n"_s;
    for (const OptionDescription &option : allOptions(program))
        text += indentedLine(optionTerm(option), option.description);
    return text;
}

QString versionText(const ProgramDescription &program)
{
    return program.name + u' ' + projectVersion() + u'\n';
}

QString projectVersion()
{
    return QStringLiteral(ORVANTA_VERSION);
}

} // namespace Orvanta
