#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Orvanta {

/// @brief One option of a program: its long names without the dashes, the placeholder of
/// its value (empty for a flag) and what it does.
struct OptionDescription
{
    QStringList names;
    QString valueName;
    QString description;
};

/// @brief A term and what it means: a command, an exit status, a file or an example. The
/// description is the short text of --help; the details are for the manual page only.
struct DescribedTerm
{
    QString term;
    QString description;
    QString details;
};

/// @brief What a program says about its command line, in one table: its parser, its
/// --help and its manual page are all made from it, so that they cannot disagree.
/// --help and --version are every program's and are not listed here.
struct ProgramDescription
{
    QString name;
    QString summary; // the manual's one line after the name
    QString arguments; // what follows the options in the synopsis: "HOST COMMAND [ARGS]"
    QStringList description; // paragraphs
    QList<OptionDescription> options;
    QList<DescribedTerm> commands;
    QList<DescribedTerm> exitStatuses;
    QList<DescribedTerm> files;
    QList<DescribedTerm> examples; // a command line, then what it does
    QStringList seeAlso; // "orvanta(1)"
};

/// The options every program has, after its own: --help and --version.
QList<OptionDescription> standardOptions();

/// The options of @p program followed by the standard ones.
QList<OptionDescription> allOptions(const ProgramDescription &program);

/// The name and the program's own options as one line: "name [--port N] [--flag] HOST".
QString synopsis(const ProgramDescription &program);

/// "usage: " and the synopsis, then one indented line per command.
QString usageText(const ProgramDescription &program);

/// The usage text followed by every option with its description, for --help.
QString helpText(const ProgramDescription &program);

/// "name version", one line, for --version.
QString versionText(const ProgramDescription &program);

/// The project's version, the one the About panel shows.
QString projectVersion();

} // namespace Orvanta
