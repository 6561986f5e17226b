#include <cstdio>

#include <QCoreApplication>
#include <QFile>

#include "orvanta-ftp/commandline.h"
#include "orvanta-ftp/toolrunner.h"

namespace {

/// The first line of standard input, without its line ending.
QString passwordFromStandardInput()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = input.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const std::optional<Orvanta::Tool::CommandLine> line
        = Orvanta::Tool::parseCommandLine(application.arguments().sliced(1));
    if (!line) {
        std::fputs(Orvanta::Tool::usageText().toUtf8().constData(), stderr);
        return 2;
    }
    const QString password = line->passwordFromStdin ? passwordFromStandardInput() : QString();
    return Orvanta::Tool::runCommand(*line, password);
}
