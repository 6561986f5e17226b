// The desktop application answers --help and --version on standard output before anything
// else: without a display, without a window, without asking a running instance.
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "commandline/applicationdescription.h"
#include "commandline/programdescription.h"
#include "support/environmentoverride.h"
#include "ui/shell/singleinstance.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

namespace {

// What one run of the program left behind. The exit code of -1 stands for a run that did not
// start, did not end in time or crashed, so a test expecting 0 or 2 fails on it.
struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class ApplicationOptions : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid() && m_data.isValid());
        m_environment = QProcessEnvironment::systemEnvironment();
        // The child starts without any display setting taken over from the tester's session. Tests
        // that need the graphical part add the offscreen platform to a copy of this environment.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_environment.remove(QString::fromLatin1(name));
        m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        m_environment.insert(u"XDG_DATA_HOME"_s, m_data.path());
        // Something listens where a running Orvanta of this data directory would.
        m_runtimeFolder.set(m_runtime.path());
        // Both folders are set in this process too, and before serverName() is called, so that the
        // name is worked out under the same folders as in the child.
        m_dataHome.set(m_data.path());
        ASSERT_TRUE(m_runningInstance.listen(SingleInstance::serverName()));
    }
    ProgramRun run(const QStringList &arguments, const QProcessEnvironment &environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("ORVANTA_APP"), arguments);
        // A program that cannot be started also makes waitForFinished() return false, so a wrong
        // path ends here as well.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {
            process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // Looks without waiting: run() returns only after the child has ended, so a connection it made
    // is already queued on the listener.
    bool runningInstanceWasAsked() { return m_runningInstance.waitForNewConnection(0); }

    QTemporaryDir m_runtime;
    QTemporaryDir m_data;
    Orvanta::Testing::EnvironmentOverride m_runtimeFolder {"XDG_RUNTIME_DIR"};
    Orvanta::Testing::EnvironmentOverride m_dataHome {"XDG_DATA_HOME"};
    QProcessEnvironment m_environment;
    // Declared last and so destroyed first: the listener closes before the temporary directories
    // are removed.
    QLocalServer m_runningInstance;
};

TEST_F(ApplicationOptions, HelpAndVersionNeedNoDisplayAndAskNoRunningInstance)
{
    const ProgramRun version = run({u"--version"_s}, m_environment);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    // The first comparison ties the output to the shared description, the second pins the literal
    // form of the line.
    EXPECT_EQ(version.out.toStdString(), versionText(applicationDescription()).toStdString());
    EXPECT_EQ(version.out.toStdString(), "orvanta " + projectVersion().toStdString() + "\n");
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();

    const ProgramRun help = run({u"--help"_s}, m_environment);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_EQ(help.out.toStdString(), helpText(applicationDescription()).toStdString());
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

    EXPECT_FALSE(runningInstanceWasAsked());
}

// The control: an ordinary start finds the listener above and hands it the window.
TEST_F(ApplicationOptions, APlainStartAsksTheRunningInstance)
{
    QProcessEnvironment offscreen = m_environment;
    offscreen.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    const ProgramRun start = run({}, offscreen);
    EXPECT_EQ(start.exitCode, 0) << start.err.toStdString();
    EXPECT_TRUE(runningInstanceWasAsked());
}

// An address goes to the running instance to be opened there; one that cannot be read ends
// the run with status 2 and the reason, asking nobody.
TEST_F(ApplicationOptions, AnAddressIsHandedToTheRunningInstanceOrRefused)
{
    QProcessEnvironment offscreen = m_environment;
    offscreen.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Port 0 lies just below the accepted range of 1 to 65535.
    const ProgramRun refused = run({u"ftp://example.org:0/pub"_s}, offscreen);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err.toStdString(),
        "orvanta: ftp://example.org:0/pub: The port must be a number from 1 to 65535.\n");
    EXPECT_FALSE(runningInstanceWasAsked());

    // The brackets, the user name and the %20 must all arrive as typed, since the line read below
    // is compared with the undecoded address.
    const QString address = u"ftps://me@[::1]:2990/pub/my%20dir"_s;
    const ProgramRun start = run({address}, offscreen);
    EXPECT_EQ(start.exitCode, 0) << start.err.toStdString();
    ASSERT_TRUE(runningInstanceWasAsked());
    // The socket belongs to the server, so the test does not delete it.
    QLocalSocket *asked = m_runningInstance.nextPendingConnection();
    // The line may have come in together with the connection; waitForReadyRead() reports only new
    // data, so what is already buffered is checked first.
    ASSERT_TRUE(asked->canReadLine() || asked->waitForReadyRead(20000));
    EXPECT_EQ(asked->readLine(), "open " + address.toUtf8() + "\n");
}

} // namespace
