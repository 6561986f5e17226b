// Quitting shuts the engine down for good, so this test has a process of its own.
#include <chrono>
#include <semaphore>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "ftp/ftpclient.h"
#include "remote/engine/ioqueue.h"
#include "sites/site.h"
#include "support/memorysecretstore.h"
#include "support/qtprinters.h"
#include "support/scriptedftppeer.h"
#include "transfers/transfermanager.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/orvantaapp.h"
#include "ui/uitesthelpers.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

/// Logs in, lists an empty root, and answers RETR with the first bytes of a large file and
/// then nothing more until the test lets it go.
void serveStallingDownload(ScriptedFtpConnection &c, std::binary_semaphore &release)
{
    c.login();
    while (const std::optional<QByteArray> command = c.readCommand()) {
        if (*command == "EPSV") {
            c.reply(c.openExtendedPassive());
        } else if (*command == "PASV") {
            c.reply(c.openPassive());
        } else if (command->startsWith("LIST")) {
            c.reply("150 listing");
            c.acceptData();
            c.closeData();
            c.reply("226 done");
        } else if (command->startsWith("SIZE")) {
            c.reply("213 1000000");
        } else if (command->startsWith("RETR")) {
            c.reply("150 sending");
            c.acceptData();
            c.sendData(QByteArray(64 * 1024, 'x'));
            release.try_acquire_for(20s);
            return;
        } else if (command->startsWith("CWD") || command->startsWith("PWD")) {
            c.reply(*command == "PWD" ? "257 \"/\"" : "250 here");
        } else {
            c.reply("502 not here");
        }
    }
}

TEST(QuitDuringDownloadTest, LeavesNoFileAtTheDestination)
{
    std::binary_semaphore release(0);
    ScriptedFtpPeer peer([&](ScriptedFtpConnection &c) { serveStallingDownload(c, release); });
    TemporaryDataHome dataHome;
    QTemporaryDir downloads;
    MemorySecretStore secrets;
    FakeDialogProvider dialogs;
    // Quitting asks first, the download being under way; the test agrees.
    dialogs.confirmAnswer = true;
    OrvantaApp app(secrets, dialogs);
    // The application's own quit path: File > Quit ends the event loop, and the end of the
    // loop shuts the engine down.
    QObject::connect(
        &app, &OrvantaApp::quitRequested, qApp, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(qApp, &QApplication::aboutToQuit, &app, [] { FTPClient::shutDown(); });
    MainWindow *window = app.newWindow();

    Site site;
    site.host = peer.host();
    site.port = peer.port();
    site.username = QStringLiteral("me");
    site.security = ConnectionSecurity::plain;
    app.session().connect(site, QStringLiteral("pw"));
    ASSERT_TRUE(eventually([&] { return app.session().isConnected(); }));
    // The download runs on a connection of its own, and the scripted server serves one
    // connection at a time: the browsing one ends first.
    app.session().disconnect();
    ASSERT_TRUE(eventually([&] { return !app.session().isConnected(); }));
    const QString destination = downloads.filePath(QStringLiteral("big.bin"));
    app.transferManager().enqueue(Transfer(QUrl::fromLocalFile(destination),
        QStringLiteral("/big.bin"), Transfer::Direction::download));
    // Part of the file has arrived.
    ASSERT_TRUE(eventually([&] {
        const QList<Transfer> &transfers = app.transferManager().transfers();
        return transfers.size() == 1 && transfers.first().bytesTransferred > 0;
    }));

    QTimer::singleShot(
        0, window, [window] { window->findChild<QAction *>(QStringLiteral("quit"))->trigger(); });
    // A deadline, so that a regression fails instead of hanging.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(dialogs.questions, QList<QString> {QStringLiteral("Quit and stop 1 transfer?")});
    // The process waits for the I/O thread before it ends; so does the test.
    ASSERT_TRUE(Private::waitForIoQueues(20000));
    release.release();

    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_EQ(
        QDir(downloads.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

} // namespace
