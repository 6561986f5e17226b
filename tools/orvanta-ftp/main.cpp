#include <cstdio>

#include <QCoreApplication>
#include <QFile>

#include "commandline/programdescription.h"
#include "orvanta-ftp/commandline.h"
#include "orvanta-ftp/toolrunner.h"

namespace {

void print(const QString &text, FILE *stream)
{
    std::fputs(text.toUtf8().constData(), stream);
}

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
    using namespace Orvanta;
    const std::optional<Tool::CommandLine> line
        = Tool::parseCommandLine(QCoreApplication::arguments().sliced(1));
    if (!line) {
        print(Tool::usageText(), stderr);
        return 2;
    }
    switch (line->request) {
    case StandardRequest::help:
        print(helpText(Tool::programDescription()), stdout);
        return 0;
    case StandardRequest::version:
        print(versionText(Tool::programDescription()), stdout);
        return 0;
    case StandardRequest::none:
        break;
    }
    const QString password = line->passwordFromStdin ? passwordFromStandardInput() : QString();
    return Tool::runCommand(*line, password);
}
