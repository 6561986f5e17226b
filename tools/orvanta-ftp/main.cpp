#include <cstdio>

#include <QCoreApplication>

#include "orvanta-ftp/commandline.h"
#include "orvanta-ftp/entryformat.h"
#include "orvanta-ftp/toolrunner.h"

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    using namespace Orvanta;
    QString problem;
    const std::optional<Tool::CommandLine> line
        = Tool::parseCommandLine(QCoreApplication::arguments().sliced(1), &problem);
    if (!line) {
        if (!problem.isEmpty())
            std::fputs((u"orvanta-ftp: "_s + Tool::escapedForTerminal(problem) + u'\n')
                           .toUtf8()
                           .constData(),
                stderr);
        std::fputs(Tool::usageText().toUtf8().constData(), stderr);
        return 2;
    }
    if (answerStandardRequest(line->request, Tool::programDescription()))
        return 0;
    return Tool::runCommand(*line);
}
