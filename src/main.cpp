#include <QApplication>
#include <QCommandLineParser>

#include "commandline/applicationdescription.h"
#include "commandline/argumentparser.h"
#include "commandline/programdescription.h"
#include "remote/remoteclient.h"
#include "sites/keychainstore.h"
#include "ui/shell/dialogprovider.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/orvantaapp.h"
#include "ui/shell/singleinstance.h"
#include "ui/widgets/icons.h"

namespace {

/// Answers --help and --version before the application exists, so that neither needs a
/// display, opens a window or asks a running instance. Every other command line, Qt's own
/// options among them, goes on to the application as before.
bool answeredOnTheCommandLine(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Orvanta::ProgramDescription &program = Orvanta::applicationDescription();
    QCommandLineParser parser;
    return Orvanta::parseArguments(parser, program, arguments)
        && Orvanta::answerStandardRequest(Orvanta::standardRequest(parser), program);
}

} // namespace

int main(int argc, char **argv)
{
    if (answeredOnTheCommandLine(argc, argv))
        return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanta"));
    QApplication::setDesktopFileName(QStringLiteral("org.orvanta.Orvanta"));
    QApplication::setWindowIcon(Orvanta::Icons::application());
    // The shell decides when the run ends: the help window alone does not keep it going.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start opens a window in the running instance instead of a second process
    // that would overwrite the same site file.
    Orvanta::SingleInstance instance;
    if (instance.forwardToRunningInstance())
        return 0;
    instance.listen();

    Orvanta::KeychainStore secrets;
    Orvanta::StandardDialogProvider dialogs;
    Orvanta::OrvantaApp orvanta(secrets, dialogs);
    QObject::connect(&instance, &Orvanta::SingleInstance::newWindowRequested, &orvanta,
        &Orvanta::OrvantaApp::newWindow);
    QObject::connect(&orvanta, &Orvanta::OrvantaApp::lastWindowClosed, &application,
        &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&orvanta, &Orvanta::OrvantaApp::quitRequested, &application,
        &QApplication::quit, Qt::QueuedConnection);
    // Socket calls still blocked on the I/O queue return at once and queued transfers do
    // not start, so the run ends now and unfinished downloads remove their temporary files.
    QObject::connect(&application, &QApplication::aboutToQuit, &orvanta,
        [] { Orvanta::RemoteClient::shutDown(); });

    orvanta.newWindow();
    return QApplication::exec();
}
