#include <cstdio>

#include <QCoreApplication>

#include "orvanta-ftp/commandline.h"
#include "orvanta-ftp/entryformat.h"
#include "orvanta-ftp/toolrunner.h"
#include "remote/remoteclient.h"

using namespace Qt::StringLiterals;

namespace {

/// How long the exit waits for the engine's threads once their connections are cut.
constexpr int shutDownWait = 5000;

} // namespace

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
    const int status = Tool::runCommand(*line);
    // A connection still waiting for a server's greeting (one opened beside the others for
    // files that went elsewhere) ends now rather than holding the exit until it times out.
    RemoteClient::shutDown();
    // What still waits on such a connection hears that it ended, and ends too.
    RemoteClient::waitForShutDown(shutDownWait);
    QCoreApplication::processEvents();
    return status;
}
