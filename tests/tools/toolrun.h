#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace Orvanta::Testing {

struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

/// Runs the built orvanta-ftp with the given arguments and standard input, in UTC; an exit
/// code of -1 when it did not start, hung or was killed.
inline ToolRun runTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("ORVANTA_FTP_TOOL"), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace Orvanta::Testing
