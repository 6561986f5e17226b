#include <cstdio>

#include <QCoreApplication>

#include "orvanta-ftp/commandline.h"
#include "orvanta-ftp/toolrunner.h"

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    using namespace Orvanta;
    const std::optional<Tool::CommandLine> line
        = Tool::parseCommandLine(QCoreApplication::arguments().sliced(1));
    if (!line) {
        std::fputs(Tool::usageText().toUtf8().constData(), stderr);
        return 2;
    }
    if (answerStandardRequest(line->request, Tool::programDescription()))
        return 0;
    return Tool::runCommand(*line);
}
