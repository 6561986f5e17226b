#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace Orvanta::Tool {

/// @brief What one run of orvanta-ftp was asked to do.
struct CommandLine
{
    qint64 port = 21;
    QString user;
    bool passwordFromStdin = false;
    QString host;
    QString command;
    QStringList arguments;
};

/// The usage text printed on a usage error, one line per command after the first.
QString usageText();

/// Reads the arguments after the program name; absent when they do not form a valid call.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments);

} // namespace Orvanta::Tool
