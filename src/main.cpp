#include <cstdio>
#include <optional>

#include <QApplication>
#include <QCommandLineParser>

#include "commandline/applicationdescription.h"
#include "commandline/argumentparser.h"
#include "commandline/programdescription.h"
#include "remote/remoteclient.h"
#include "sites/keychainstore.h"
#include "sites/serveraddress.h"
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

/// The address given on the command line, empty when none; nothing (after saying why on
/// standard error) when the command line cannot be used.
std::optional<QString> addressArgument()
{
    QCommandLineParser parser;
    const Orvanta::ProgramDescription &program = Orvanta::applicationDescription();
    if (!Orvanta::parseArguments(parser, program, QCoreApplication::arguments()))
        return QString();
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        std::fprintf(stderr, "orvanta: give one address at most\n");
        return std::nullopt;
    }
    if (positional.isEmpty())
        return QString();
    const auto parsed = Orvanta::ServerAddress::parse(positional.first());
    if (const auto *refusal = std::get_if<Orvanta::ServerAddress::Refusal>(&parsed)) {
        // The text is the user's own, but it is escaped: it could hold terminal controls.
        std::fprintf(stderr, "orvanta: %s: %s\n",
            positional.first().toUtf8().toPercentEncoding(" :/@[]").constData(),
            refusal->reason.toUtf8().constData());
        return std::nullopt;
    }
    return positional.first().trimmed();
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

    const std::optional<QString> address = addressArgument();
    if (!address)
        return 2;

    // A second start opens a window in the running instance instead of a second process
    // that would overwrite the same site file.
    Orvanta::SingleInstance instance;
    if (instance.forwardToRunningInstance(*address))
        return 0;
    instance.listen();

    Orvanta::KeychainStore secrets;
    Orvanta::StandardDialogProvider dialogs;
    Orvanta::OrvantaApp orvanta(secrets, dialogs);
    QObject::connect(&instance, &Orvanta::SingleInstance::newWindowRequested, &orvanta,
        &Orvanta::OrvantaApp::newWindow);
    QObject::connect(&instance, &Orvanta::SingleInstance::openAddressRequested, &orvanta,
        &Orvanta::OrvantaApp::openAddress);
    QObject::connect(&orvanta, &Orvanta::OrvantaApp::lastWindowClosed, &application,
        &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&orvanta, &Orvanta::OrvantaApp::quitRequested, &application,
        &QApplication::quit, Qt::QueuedConnection);
    // Socket calls still blocked on the I/O queue return at once and queued transfers do
    // not start, so the run ends now and unfinished downloads remove their temporary files.
    QObject::connect(&application, &QApplication::aboutToQuit, &orvanta,
        [] { Orvanta::RemoteClient::shutDown(); });

    if (address->isEmpty())
        orvanta.newWindow();
    else
        orvanta.openAddress(*address);
    const int status = QApplication::exec();
    // The engines' threads end before the process takes down what they may still touch
    // (OpenSSL's state goes at exit).
    Orvanta::RemoteClient::waitForShutDown(5000);
    return status;
}
