// The properties model over the real SFTP engine against a real OpenSSH sshd.

#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "properties/propertiesmodel.h"
#include "session/sessionmanager.h"
#include "support/qtprinters.h"
#include "support/sshserverprocess.h"
#include "support/testfiles.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

// Returns the permission bits of the path itself: lstat does not follow a link, so a link reports
// its own mode and not its target's. A failure gives -1, which no expected mode can equal.
int modeOnDisk(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Drops the file type bits and keeps the permissions with setuid, setgid and sticky.
    return int(status.st_mode & 07777);
}

// Others lose read for a folder and everything inside: the attributes change on disk, each
// entry keeps its other bits, the link is left alone, and the listing shows the new mode.
TEST(PropertiesSshd, ApplyToEverythingInsideSetsTheAttributes)
{
    SshServerProcess server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    ::unsetenv("SSH_AUTH_SOCK");
    const QString root = server.rootPath();
    ASSERT_TRUE(writeFile(root + u"/www/index.html"_s, "<p>"));
    ASSERT_TRUE(writeFile(root + u"/www/cgi/run.sh"_s, "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::link(u"index.html"_s, root + u"/www/home.html"_s));
    // Set explicitly, because the modes of newly created files depend on the umask. Three of the
    // four let others read; run.sh with 0700 does not, so it will need no change.
    for (const auto &[path, mode] : {std::pair(u"/www"_s, 0755), {u"/www/index.html"_s, 0644},
             {u"/www/cgi"_s, 0755}, {u"/www/cgi/run.sh"_s, 0700}})
        ASSERT_EQ(::chmod(QFile::encodeName(root + path).constData(), mode_t(mode)), 0);
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    TransferManager transfers;
    SessionManager session {transfers};
    // The server's own file already lists its host key, so connecting does not fail on an unknown
    // key. The second path lies in the temporary directory.
    session.setKnownHostsFiles({QStringList {server.knownHostsFile()}, own.filePath(u"kh"_s)});
    Site site;
    site.host = server.host();
    site.port = server.port();
    // The login uses the account that runs the test. getpwuid gives null when that account has no
    // entry, hence the check before pw_name is read.
    const passwd *user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    site.username = QString::fromLocal8Bit(user->pw_name);
    site.protocol = RemoteProtocol::sftp;
    site.identityFile = server.userKey().privateKeyFile;
    // Runs the event loop until the connect coroutine is done. The password is empty because the
    // key file identifies the user.
    QCoro::waitFor(session.connect(site, QString()));
    ASSERT_TRUE(session.isConnected()) << session.errorText().toStdString();

    // Keeps a copy of the entry, since the session's list is reloaded after the change.
    std::optional<RemoteEntry> www;
    for (const RemoteEntry &entry : session.entries())
        if (entry.name == u"www"_s)
            www = entry;
    ASSERT_TRUE(www);
    EXPECT_EQ(www->permissions, 0755);
    PropertiesModel model(session, transfers, *www, session.currentPath());
    // Others go from 5 to 1, so the folder's 0755 becomes 0751.
    model.setBit(PermissionClass::others, PermissionAccess::read, false);
    model.setAppliesInside(true);
    QSignalSpy finished(&model, &PropertiesModel::finished);
    model.apply();
    // QSignalSpy::wait counts only a signal that arrives while it waits, here for up to 20
    // seconds, so this relies on apply finishing after it has returned.
    ASSERT_TRUE(finished.wait(20000));
    // index.html and cgi changed, run.sh already lacked the bit, and home.html is the link. The
    // folder www itself is not counted among the items inside.
    EXPECT_EQ(model.report(),
        u"2 items inside changed.\n1 item had these permissions already.\n"
        "1 link left alone: links are not followed."_s);
    EXPECT_TRUE(model.failures().isEmpty());
    EXPECT_FALSE(model.isChanged()) << "the folder has the mode shown now";
    EXPECT_EQ(modeOnDisk(root + u"/www"_s), 0751);
    EXPECT_EQ(modeOnDisk(root + u"/www/index.html"_s), 0640);
    EXPECT_EQ(modeOnDisk(root + u"/www/cgi"_s), 0751);
    EXPECT_EQ(modeOnDisk(root + u"/www/cgi/run.sh"_s), 0700);
    EXPECT_EQ(modeOnDisk(root + u"/www/home.html"_s), 0777) << "the link itself is untouched";
    // The session's listing may be refreshed later than the finished signal, so it is polled until
    // www shows 0751 or the wait runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const RemoteEntry &entry : session.entries())
            if (entry.name == u"www"_s)
                return entry.permissions == 0751;
        return false;
    }));
}

} // namespace
