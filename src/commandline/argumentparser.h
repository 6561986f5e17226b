#pragma once

#include <QStringList>

class QCommandLineParser;

namespace Orvanta {

struct ProgramDescription;

/// @brief What a command line asks for besides a run: help, the version, or neither.
enum class StandardRequest { none, help, version };

/// Reads @p arguments (the program's name first) with every option of @p program and the
/// standard ones into @p parser. Everything from the first positional argument on is
/// positional, even when it starts with a dash. False on an unknown option or a missing value.
bool parseArguments(
    QCommandLineParser &parser, const ProgramDescription &program, const QStringList &arguments);

/// Help wins over the version when both are asked for.
StandardRequest standardRequest(const QCommandLineParser &parser);

/// Prints the help or the version of @p program to standard output; false, printing
/// nothing, when neither was asked for.
bool answerStandardRequest(StandardRequest request, const ProgramDescription &program);

} // namespace Orvanta
