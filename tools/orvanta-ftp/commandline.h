#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "commandline/argumentparser.h"
#include "common/certificatefingerprint.h"
#include "common/connectionsecurity.h"
#include "commandline/programdescription.h"

namespace Orvanta::Tool {

/// @brief What one run of orvanta-ftp was asked to do. A request for help or the version
/// leaves the rest empty.
struct CommandLine
{
    StandardRequest request = StandardRequest::none;
    qint64 port = 21;
    QString user;
    bool passwordFromStdin = false;
    ConnectionSecurity security = ConnectionSecurity::plain;
    /// Authorities (or a certificate) to trust besides the system's.
    QString caFile;
    /// The one certificate to accept.
    std::optional<CertificateFingerprint> pin;
    QString host;
    QString command;
    QStringList arguments;
};

/// orvanta-ftp's options, commands, exit statuses and files: the source of its parser,
/// its --help and its manual page.
const ProgramDescription &programDescription();

/// The usage text printed on a usage error, one line per command after the first.
QString usageText();

/// Reads the arguments after the program name; absent when they do not form a valid call.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments);

} // namespace Orvanta::Tool
