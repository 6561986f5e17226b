/*
 * Loads a program's option table into a QCommandLineParser and answers --help and --version from
 * that same table. A caller parses first, asks standardRequest() what was wanted, then passes the
 * result to answerStandardRequest().
 */
#include "commandline/argumentparser.h"

#include <cstdio>

#include <QCommandLineParser>

#include "commandline/programdescription.h"

using namespace Qt::StringLiterals;

namespace Orvanta {

bool parseArguments(
    QCommandLineParser &parser, const ProgramDescription &program, const QStringList &arguments)
{
    // Has to be set before parse(). In "HOST ls --all" the --all then stays a positional argument
    // instead of being rejected as an unknown option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    for (const OptionDescription &option : allOptions(program))
        parser.addOption(QCommandLineOption(option.names, option.description, option.valueName));
    return parser.parse(arguments);
}

StandardRequest standardRequest(const QCommandLineParser &parser)
{
    // These names must match the ones standardOptions() registers.
    if (parser.isSet(u"help"_s))
        return StandardRequest::help;
    if (parser.isSet(u"version"_s))
        return StandardRequest::version;
    return StandardRequest::none;
}

bool answerStandardRequest(StandardRequest request, const ProgramDescription &program)
{
    QString text;
    switch (request) {
    case StandardRequest::none:
        return false;
    case StandardRequest::help:
        text = helpText(program);
        break;
    case StandardRequest::version:
        text = versionText(program);
        break;
    }
    std::fputs(text.toUtf8().constData(), stdout);
    return true;
}

} // namespace Orvanta
