// Synchronisation against the real servers (FTP and SFTP): one tree holding every kind of
// difference, planned, carried out and checked on both disks, in both directions, with and without
// deleting what is only on the destination.
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "engines/remoteclientfactory.h"
#include "remote/ftperror.h"
#include "support/ftpserverprocess.h"
#include "support/qtprinters.h"
#include "support/sftppeerprocess.h"
#include "support/sshserverprocess.h"
#include "support/testfiles.h"
#include "sync/synchronization.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

/// A time well in the past, on a whole minute, so that listings to the minute show it as it is.
QDateTime baseTime()
{
    const QDateTime now = QDateTime::currentDateTimeUtc().addDays(-2);
    return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 60 * 60, QTimeZone::utc());
}

struct Side
{
    QString path;
    QByteArray bytes;
    /// Hours after the base time.
    int hours = 0;
};

/// One difference: what the source and the destination hold, how the plan sees it, and
/// what each disk holds after the run (absent: nothing at the path).
struct Case
{
    const char *name;
    std::optional<Side> source;
    std::optional<Side> destination;
    std::optional<SyncItem::Kind> kind;
    Snapshot sourceAfter;
    Snapshot destinationAfter;
    /// With deleting what is only on the destination.
    Snapshot destinationAfterDelete;
};

const QList<Case> &cases()
{
    static const QList<Case> table = {
        {"new", Side {u"new.txt"_s, "fresh", 0}, {}, SyncItem::Kind::newFile,
            {{u"new.txt"_s, "fresh"}}, {{u"new.txt"_s, "fresh"}}, {{u"new.txt"_s, "fresh"}}},
        {"changed by size", Side {u"size.txt"_s, "longer now", 0}, Side {u"size.txt"_s, "short", 0},
            SyncItem::Kind::changed, {{u"size.txt"_s, "longer now"}},
            {{u"size.txt"_s, "longer now"}}, {{u"size.txt"_s, "longer now"}}},
        {"changed by time only", Side {u"time.txt"_s, "edited", 2},
            Side {u"time.txt"_s, "EDITED", 0}, SyncItem::Kind::changed, {{u"time.txt"_s, "edited"}},
            {{u"time.txt"_s, "edited"}}, {{u"time.txt"_s, "edited"}}},
        {"unchanged", Side {u"same.txt"_s, "same", 0}, Side {u"same.txt"_s, "same", 0}, {},
            {{u"same.txt"_s, "same"}}, {{u"same.txt"_s, "same"}}, {{u"same.txt"_s, "same"}}},
        {"only on the destination", {}, Side {u"old/gone.txt"_s, "old", 0},
            SyncItem::Kind::onlyOnDestination, {},
            {{u"old"_s, "<folder>"}, {u"old/gone.txt"_s, "old"}}, {}},
        {"destination newer", Side {u"newer.txt"_s, "mine", 0}, Side {u"newer.txt"_s, "theirs!", 3},
            SyncItem::Kind::conflict, {{u"newer.txt"_s, "mine"}}, {{u"newer.txt"_s, "theirs!"}},
            {{u"newer.txt"_s, "theirs!"}}},
        {"case only", Side {u"Readme.txt"_s, "one", 1}, Side {u"README.txt"_s, "two", 0},
            SyncItem::Kind::caseClash, {{u"Readme.txt"_s, "one"}}, {{u"README.txt"_s, "two"}},
            {{u"README.txt"_s, "two"}}},
        {"folder against file", Side {u"assets/logo.png"_s, "png", 1},
            Side {u"assets"_s, "file", 0}, SyncItem::Kind::kindClash,
            {{u"assets"_s, "<folder>"}, {u"assets/logo.png"_s, "png"}}, {{u"assets"_s, "file"}},
            {{u"assets"_s, "file"}}},
    };
    return table;
}

/// The path the plan names for a case: a clash is reported where the two sides meet.
QString plannedPath(const Case &c)
{
    const Side &side = c.source ? *c.source : *c.destination;
    if (c.kind == SyncItem::Kind::kindClash)
        return side.path.section(u'/', 0, 0);
    return side.path;
}

Snapshot merged(Snapshot Case::*field)
{
    Snapshot all;
    for (const Case &c : cases())
        all.insert(c.*field);
    return all;
}

enum class Server { pyftpdlib, vsftpd, sshd };

class Synchronization : public testing::TestWithParam<std::tuple<Server, SyncDirection>>
{
protected:
    void SetUp() override
    {
        if (server() == Server::sshd) {
            m_ssh = std::make_unique<SshServerProcess>();
            ASSERT_TRUE(m_ssh->isRunning()) << m_ssh->startError().toStdString();
            // Only the server's own user key: no agent of the caller's takes part.
            ::unsetenv("SSH_AUTH_SOCK");
            m_configuration = m_ssh->clientConfiguration();
            // SFTP sees the server's folder by its local path.
            m_remoteRoot = m_serverRoot = m_ssh->rootPath();
        } else {
            m_ftp = std::make_unique<FtpServerProcess>(server() == Server::pyftpdlib
                    ? FtpServerProcess::Kind::pyftpdlib
                    : FtpServerProcess::Kind::vsftpd);
            ASSERT_TRUE(m_ftp->isRunning()) << m_ftp->startError().toStdString();
            m_configuration.host = m_ftp->host();
            m_configuration.port = m_ftp->port();
            m_configuration.username = m_ftp->user();
            m_configuration.password = m_ftp->password();
            m_serverRoot = m_ftp->rootPath();
            m_remoteRoot = u"/"_s;
        }
        ASSERT_TRUE(m_local.isValid());
        for (const Case &c : cases()) {
            if (c.source) {
                ASSERT_TRUE(writeFile(sourceRoot() + u'/' + c.source->path, c.source->bytes,
                    baseTime().addSecs(3600 * c.source->hours)));
            }
            if (c.destination) {
                ASSERT_TRUE(writeFile(destinationRoot() + u'/' + c.destination->path,
                    c.destination->bytes, baseTime().addSecs(3600 * c.destination->hours)));
            }
        }
    }

    Server server() const { return std::get<0>(GetParam()); }
    bool uploads() const { return std::get<1>(GetParam()) == SyncDirection::upload; }
    QString sourceRoot() const { return uploads() ? m_local.path() : m_serverRoot; }
    QString destinationRoot() const { return uploads() ? m_serverRoot : m_local.path(); }

    std::shared_ptr<RemoteClient> client() const { return createRemoteClient(m_configuration); }

    SyncPlan plan(RemoteClient &walker) const
    {
        // The server's tree listed three folders at a time, as orvanta-ftp sync does.
        return planSynchronization(
            walker, {m_local.path(), m_remoteRoot, std::get<1>(GetParam()), false, {}}, 3);
    }

    SyncOutcome run(
        RemoteClient &walker, TransferManager &manager, const SyncPlan &plan, bool deleting) const
    {
        return runSynchronization(walker, manager, plan, m_local.path(), m_remoteRoot, deleting);
    }

    std::unique_ptr<FtpServerProcess> m_ftp;
    std::unique_ptr<SshServerProcess> m_ssh;
    RemoteClient::Configuration m_configuration;
    /// The server's folder on this machine's disk, and its path for the client.
    QString m_serverRoot;
    QString m_remoteRoot;
    QTemporaryDir m_local;
};

TEST_P(Synchronization, PlansEveryDifferenceAndMovesOnlyNewAndChangedFiles)
{
    const std::shared_ptr<RemoteClient> walker = client();
    const SyncPlan first = plan(*walker);
    // vsftpd lists times only for people, to the minute; SFTP gives them exactly. The
    // table's times differ by hours.
    if (server() == Server::vsftpd) {
        EXPECT_TRUE(first.timesToTheMinute);
    }
    if (server() == Server::sshd) {
        EXPECT_FALSE(first.timesToTheMinute);
    }
    EXPECT_FALSE(first.timesToTheDay);
    EXPECT_EQ(first.unchanged, 1);
    for (const Case &c : cases()) {
        if (!c.kind)
            continue;
        const auto found = std::find_if(first.items.cbegin(), first.items.cend(),
            [&](const SyncItem &item) { return item.relativePath == plannedPath(c); });
        ASSERT_NE(found, first.items.cend()) << c.name;
        EXPECT_EQ(found->kind, *c.kind) << c.name;
    }
    // Nothing below a clash is planned, and a folder only on the destination comes with
    // what it holds.
    QStringList paths;
    for (const SyncItem &item : first.items)
        paths.append(item.relativePath);
    EXPECT_EQ(paths,
        QStringList({u"Readme.txt"_s, u"assets"_s, u"new.txt"_s, u"newer.txt"_s, u"old"_s,
            u"old/gone.txt"_s, u"size.txt"_s, u"time.txt"_s}));

    TransferManager manager;
    manager.setTransfersAtOnce(3);
    manager.setClient(client());
    const SyncOutcome outcome = run(*walker, manager, first, false);
    EXPECT_TRUE(outcome.succeeded()) << outcome.failed.value(0).reason.toStdString();
    EXPECT_EQ(outcome.transferred, 3);
    EXPECT_EQ(outcome.deleted, 0);
    EXPECT_EQ(snapshotOf(sourceRoot()), merged(&Case::sourceAfter));
    EXPECT_EQ(snapshotOf(destinationRoot()), merged(&Case::destinationAfter));

    // The copies just made are newer than their sources and the same size: nothing to move.
    const SyncPlan again = plan(*walker);
    EXPECT_TRUE(again.transfers().isEmpty());
    EXPECT_EQ(again.unchanged, 4);

    const SyncOutcome deleting = run(*walker, manager, again, true);
    EXPECT_TRUE(deleting.succeeded()) << deleting.failed.value(0).reason.toStdString();
    EXPECT_EQ(deleting.deleted, 2);
    EXPECT_EQ(snapshotOf(sourceRoot()), merged(&Case::sourceAfter));
    EXPECT_EQ(snapshotOf(destinationRoot()), merged(&Case::destinationAfterDelete));
    manager.closeIdleConnection();
}

// Over SFTP with the check-file extension, a file whose bytes match stays whatever its time
// says, and one of the same size that differs goes; OpenSSH's server, without the extension,
// stops the plan before anything is walked.
TEST(SynchronizationByContent, ComparesThroughTheCheckFileExtensionOrRefusesWithoutIt)
{
    ::unsetenv("SSH_AUTH_SOCK");
    SftpPeerProcess peer(u"check-file"_s);
    ASSERT_TRUE(peer.isRunning()) << peer.startError().toStdString();
    QTemporaryDir local;
    const QDateTime old = baseTime();
    const QDateTime newer = old.addSecs(7200);
    ASSERT_TRUE(writeFile(local.filePath(u"same.txt"_s), "same", newer));
    ASSERT_TRUE(writeFile(local.filePath(u"diff.txt"_s), "mine", old));
    ASSERT_TRUE(writeFile(peer.rootPath() + u"/same.txt"_s, "same", old));
    ASSERT_TRUE(writeFile(peer.rootPath() + u"/diff.txt"_s, "them", old));
    RemoteClient::Configuration configuration;
    configuration.protocol = RemoteProtocol::sftp;
    configuration.host = peer.host();
    configuration.port = peer.port();
    configuration.username = peer.user();
    configuration.password = peer.password();
    configuration.knownHostsFiles = QStringList {peer.knownHostsFile()};
    configuration.ownKnownHostsFile = peer.scratchPath() + u"/own"_s;
    const std::shared_ptr<RemoteClient> client = createRemoteClient(configuration);
    const SyncPlan plan
        = planSynchronization(*client, {local.path(), u"/"_s, SyncDirection::upload, true, {}});
    EXPECT_TRUE(plan.comparesContent);
    EXPECT_EQ(plan.contentMethod, u"check-file sha256"_s);
    EXPECT_FALSE(plan.timesToTheMinute);
    EXPECT_EQ(plan.unchanged, 1);
    ASSERT_EQ(plan.items.size(), 1);
    EXPECT_EQ(plan.items[0].relativePath, u"diff.txt"_s);
    EXPECT_EQ(plan.items[0].kind, SyncItem::Kind::changed);
    client->disconnect().waitForFinished();

    SshServerProcess sshd;
    ASSERT_TRUE(sshd.isRunning()) << sshd.startError().toStdString();
    configuration.port = sshd.port();
    configuration.username = qEnvironmentVariable("USER", u"root"_s);
    configuration.password.clear();
    configuration.identityFile = sshd.userKey().privateKeyFile;
    configuration.knownHostsFiles = QStringList {sshd.knownHostsFile()};
    const std::shared_ptr<RemoteClient> openssh = createRemoteClient(configuration);
    try {
        planSynchronization(
            *openssh, {local.path(), sshd.rootPath(), SyncDirection::upload, true, {}});
        ADD_FAILURE() << "planned by content without a way to hash";
    } catch (const FTPError &error) {
        EXPECT_EQ(error.errorCase(), FTPError::Case::notOffered);
        EXPECT_TRUE(error.errorDescription().contains(u"the check-file extension over SFTP"_s))
            << error.errorDescription().toStdString();
    }
    openssh->disconnect().waitForFinished();
}

// vsftpd lists a file older than half a year with its year instead of the time of day. Such a
// file, unchanged since, stays where it is (the server's copy keeps its own bytes of the same
// size); one edited days later goes.
TEST(SynchronizationToTheDay, AnOldFileListedByItsDayAloneStaysUnchanged)
{
    FtpServerProcess server(FtpServerProcess::Kind::vsftpd);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    // Late in the day: read back as that day's midnight, almost a day earlier.
    const QDateTime old = QDateTime(QDate(2024, 3, 7), QTime(23, 30), QTimeZone::utc());
    const QString serverRoot = server.rootPath();
    ASSERT_TRUE(writeFile(local.filePath(u"same.txt"_s), "mine", old));
    ASSERT_TRUE(writeFile(serverRoot + u"/same.txt"_s, "THEM", old));
    ASSERT_TRUE(writeFile(local.filePath(u"edited.txt"_s), "edit", old.addDays(4)));
    ASSERT_TRUE(writeFile(serverRoot + u"/edited.txt"_s, "EDIT", old));
    RemoteClient::Configuration configuration;
    configuration.host = server.host();
    configuration.port = server.port();
    configuration.username = server.user();
    configuration.password = server.password();
    const std::shared_ptr<RemoteClient> walker = createRemoteClient(configuration);
    const SyncPlan plan = planSynchronization(*walker, local.path(), u"/"_s, SyncDirection::upload);
    EXPECT_TRUE(plan.timesToTheDay);
    EXPECT_EQ(plan.unchanged, 1);
    ASSERT_EQ(plan.items.size(), 1);
    EXPECT_EQ(plan.items[0].relativePath, u"edited.txt"_s);
    EXPECT_EQ(plan.items[0].kind, SyncItem::Kind::changed);

    TransferManager manager;
    manager.setClient(createRemoteClient(configuration));
    const SyncOutcome outcome
        = runSynchronization(*walker, manager, plan, local.path(), u"/"_s, false);
    EXPECT_TRUE(outcome.succeeded()) << outcome.failed.value(0).reason.toStdString();
    EXPECT_EQ(outcome.transferred, 1);
    EXPECT_EQ(
        snapshotOf(serverRoot), Snapshot({{u"same.txt"_s, "THEM"}, {u"edited.txt"_s, "edit"}}));
    manager.closeIdleConnection();
}

// A server whose MLSD describes a link to a folder as the folder: an upload that deletes
// what is only on the server deletes its own files and leaves the link and its target.
TEST(SynchronizationAgainstALinkHidingServer, DeletesNothingBehindALink)
{
    FtpServerProcess server(FtpServerProcess::Kind::stockPyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QString root = server.rootPath();
    ASSERT_TRUE(writeFile(root + u"/target/kept.txt"_s, "kept"));
    ASSERT_TRUE(writeFile(root + u"/site/only there.txt"_s, "gone"));
    ASSERT_TRUE(QFile::link(u"../target"_s, root + u"/site/linked"_s));
    QTemporaryDir local;
    RemoteClient::Configuration configuration;
    configuration.host = server.host();
    configuration.port = server.port();
    configuration.username = server.user();
    configuration.password = server.password();
    const std::shared_ptr<RemoteClient> walker = createRemoteClient(configuration);
    const SyncPlan plan = planSynchronization(
        *walker, {local.path(), u"/site"_s, SyncDirection::upload, false, {}});
    QStringList doomed;
    for (const SyncItem &item : plan.items)
        if (item.kind == SyncItem::Kind::onlyOnDestination)
            doomed.append(item.relativePath);
    EXPECT_EQ(doomed, QStringList {u"only there.txt"_s});

    TransferManager manager;
    manager.setClient(createRemoteClient(configuration));
    const SyncOutcome outcome
        = runSynchronization(*walker, manager, plan, local.path(), u"/site"_s, true);
    EXPECT_TRUE(outcome.succeeded()) << outcome.failed.value(0).reason.toStdString();
    EXPECT_EQ(outcome.deleted, 1);
    EXPECT_FALSE(QFileInfo::exists(root + u"/site/only there.txt"_s));
    EXPECT_TRUE(QFileInfo(root + u"/site/linked"_s).isSymLink());
    EXPECT_EQ(snapshotOf(root + u"/target"_s), (Snapshot {{u"kept.txt"_s, "kept"}}));
    manager.closeIdleConnection();
}

std::string serverName(Server server)
{
    switch (server) {
    case Server::pyftpdlib:
        return "pyftpdlib";
    case Server::vsftpd:
        return "vsftpd";
    case Server::sshd:
        return "sshd";
    }
    return {};
}

INSTANTIATE_TEST_SUITE_P(Servers, Synchronization,
    testing::Combine(testing::Values(Server::pyftpdlib, Server::vsftpd, Server::sshd),
        testing::Values(SyncDirection::upload, SyncDirection::download)),
    [](const auto &info) {
        return serverName(std::get<0>(info.param))
            + (std::get<1>(info.param) == SyncDirection::upload ? "Up" : "Down");
    });

} // namespace
