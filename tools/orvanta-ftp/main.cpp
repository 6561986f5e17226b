#include <cstdio>

#include <QCoreApplication>

#include "commandline/programdescription.h"
#include "orvanta-ftp/commandline.h"
#include "orvanta-ftp/toolrunner.h"

namespace {

void print(const QString &text, FILE *stream)
{
    std::fputs(text.toUtf8().constData(), stream);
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
    return Tool::runCommand(*line);
}
