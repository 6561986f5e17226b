// The session over the real SFTP engine against a real OpenSSH sshd.
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "session/sessionmanager.h"
#include "support/qtprinters.h"
#include "support/sshserverprocess.h"
#include "support/testfiles.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

TEST(SessionSshd, ANewSessionOpensInTheLoginsHomeAndListsIt)
{
    SshServerProcess server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    ::unsetenv("SSH_AUTH_SOCK");
    // The home folder and its file must exist before the connect, because the listing checked
    // below is the one the connect itself brings.
    ASSERT_TRUE(QDir().mkpath(server.rootPath()));
    ASSERT_TRUE(writeFile(server.rootPath() + QStringLiteral("/at-home.txt"), "home"));
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());

    TransferManager transfers;
    SessionManager session {transfers};
    // The server's own key is in the list of files to read, so the connect passes the host key
    // check without a fingerprint. The file to write to lies in the temporary folder, away from
    // the user's real one.
    session.setKnownHostsFiles(
        {QStringList {server.knownHostsFile()}, own.filePath(QStringLiteral("known_hosts"))});
    Site site;
    site.name = QStringLiteral("sshd");
    site.host = server.host();
    site.port = server.port();
    // The login is the account that runs the test. getpwuid returns storage it may reuse, so the
    // name is copied into a QString at once.
    const passwd *user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    site.username = QString::fromLocal8Bit(user->pw_name);
    site.protocol = RemoteProtocol::sftp;
    site.identityFile = server.userKey().privateKeyFile;

    // The password is empty, so the login rests on the identity file.
    QCoro::waitFor(session.connect(site, QString()));
    ASSERT_TRUE(session.isConnected()) << session.errorText().toStdString();
    // The server's home for the login, not its whole file system.
    const QString home = QDir(server.rootPath()).canonicalPath();
    // With a home of "/" the next check could not tell the login's home from the root of the file
    // system.
    ASSERT_NE(home, QStringLiteral("/"));
    EXPECT_EQ(session.currentPath(), home);
    QStringList names;
    for (const RemoteEntry &entry : session.entries())
        names.append(entry.name);
    EXPECT_EQ(names, QStringList {QStringLiteral("at-home.txt")});
}

} // namespace
