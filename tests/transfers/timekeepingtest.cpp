// Transfers through the queue keep the files' modification times, checked on disk on both
// sides against servers that can set them (pyftpdlib, sshd) and one that cannot (vsftpd).
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engines/remoteclientfactory.h"
#include "support/ftpserverprocess.h"
#include "support/sshserverprocess.h"
#include "support/testfiles.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// Chooses the process that SetUp starts and, for uploads, which outcome the first test expects.
enum class Server { pyftpdlib, vsftpd, sshd };

// Whole seconds in UTC, so equality holds over protocols that carry no fractions. It lies far
// enough back that a file written during the test is clearly newer than old.addYears(1), 3
// February 2021.
const QDateTime old(QDate(2020, 2, 3), QTime(4, 5, 6), Qt::UTC);

// A new QFileInfo on each call reads the disk again instead of a cached state. A missing file
// gives an invalid time, which fails both the equality and the "later than" checks.
QDateTime timeOf(const QString &path)
{
    return QFileInfo(path).lastModified().toUTC();
}

class TimeKeepingTest : public testing::TestWithParam<Server>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        RemoteClient::Configuration configuration;
        if (GetParam() == Server::sshd) {
            m_ssh = std::make_unique<SshServerProcess>();
            // A fatal failure in SetUp makes googletest skip the test body, so no test runs
            // against a server that did not start.
            ASSERT_TRUE(m_ssh->isRunning()) << m_ssh->startError().toStdString();
            ::unsetenv("SSH_AUTH_SOCK");
            // SSH_AUTH_SOCK names the key agent's socket; with it unset, keys from the agent of
            // whoever runs the tests stay out of the login. The variable stays unset for the rest
            // of the process.
            configuration = m_ssh->clientConfiguration();
            m_root = m_ssh->rootPath();
            m_folder = m_root;
        } else {
            m_ftp = std::make_unique<FtpServerProcess>(GetParam() == Server::pyftpdlib
                    ? FtpServerProcess::Kind::pyftpdlib
                    : FtpServerProcess::Kind::vsftpd);
            ASSERT_TRUE(m_ftp->isRunning()) << m_ftp->startError().toStdString();
            configuration.host = m_ftp->host();
            configuration.port = m_ftp->port();
            configuration.username = m_ftp->user();
            configuration.password = m_ftp->password();
            m_root = m_ftp->rootPath();
            // The FTP servers present their root folder as "/", while sshd is addressed by the
            // real path. So page.html is "/page.html" here, but m_root plus "/page.html" over SSH.
            m_folder = QStringLiteral("/");
        }
        m_manager.setClient(createRemoteClient(configuration));
    }

    // Names the same file as remote(), but by its path on this machine's disk, for writing and
    // checking it without the client.
    QString onServer(const QString &name) const { return QDir(m_root).filePath(name); }
    QString remote(const QString &name) const { return QDir(m_folder).filePath(name); }
    QString local(const QString &name) const { return m_local.filePath(name); }

    /// Queues the transfer and waits until it has finished.
    Transfer run(Transfer transfer)
    {
        QSignalSpy changes(&m_manager, &TransferManager::transfersChanged);
        m_manager.enqueue(transfer);
        // The entry just queued is the last one. The index stays right because nothing is removed
        // while the loop waits.
        const qsizetype index = m_manager.count() - 1;
        while (!m_manager.transferAt(index).isFinished()) {
            // The status is tested before each wait, so a transfer that has already ended needs no
            // further signal. The 30 seconds limit the gap between two changes, not the whole
            // transfer.
            if (!changes.wait(30000)) {
                ADD_FAILURE() << "the transfer did not finish";
                break;
            }
        }
        const Transfer finished = m_manager.transferAt(index);
        // A time that could not be kept still counts as completed; only timeNotKept and the status
        // text tell of it.
        EXPECT_EQ(finished.status, Transfer::Status::completed)
            << finished.statusText().toStdString();
        return finished;
    }

    Transfer download(const QString &name)
    {
        return Transfer(
            QUrl::fromLocalFile(local(name)), remote(name), Transfer::Direction::download);
    }
    Transfer upload(const QString &name)
    {
        return Transfer(
            QUrl::fromLocalFile(local(name)), remote(name), Transfer::Direction::upload);
    }

    std::unique_ptr<FtpServerProcess> m_ftp;
    std::unique_ptr<SshServerProcess> m_ssh;
    QString m_root;
    QString m_folder;
    QTemporaryDir m_local;
    // Declared last and so destroyed first, while the local folder and the server process still
    // exist.
    TransferManager m_manager;
};

TEST_P(TimeKeepingTest, DownloadsGetTheServersTimeAndUploadsKeepTheirsWhereTheServerCan)
{
    ASSERT_TRUE(writeFile(onServer(QStringLiteral("page.html")), "<p>", old));
    const Transfer got = run(download(QStringLiteral("page.html")));
    EXPECT_EQ(got.timeNotKept, std::nullopt);
    EXPECT_EQ(timeOf(local(QStringLiteral("page.html"))), old);

    // A time the listing gave exactly is taken as it is, without asking the server.
    const QDateTime listed = old.addDays(-40);
    Transfer fromListing = download(QStringLiteral("page.html"));
    // The server's page.html still carries 3 February 2020, so finding 25 December 2019 on the new
    // file shows that listedModified was used.
    fromListing.localURL = QUrl::fromLocalFile(local(QStringLiteral("listed.html")));
    fromListing.listedModified = listed;
    run(fromListing);
    EXPECT_EQ(timeOf(local(QStringLiteral("listed.html"))), listed);

    ASSERT_TRUE(writeFile(local(QStringLiteral("style.css")), "p {}", old));
    const Transfer sent = run(upload(QStringLiteral("style.css")));
    EXPECT_EQ(readFile(onServer(QStringLiteral("style.css"))), QByteArray("p {}"));
    if (GetParam() == Server::vsftpd) {
        // vsftpd offers MDTM but not MFMT: the file stands, and its row says what is missing.
        EXPECT_GT(timeOf(onServer(QStringLiteral("style.css"))), old.addYears(1));
        EXPECT_EQ(sent.statusText(),
            QStringLiteral("Completed, but its modification time was not kept: the server "
                           "cannot set modification times"));
    } else {
        EXPECT_EQ(timeOf(onServer(QStringLiteral("style.css"))), old);
        EXPECT_EQ(sent.statusText(), QStringLiteral("Completed"));
    }
}

TEST_P(TimeKeepingTest, TurnedOffFilesKeepTheTimeTheyWereWrittenAt)
{
    // Set before anything is queued, so both transfers run with the setting off.
    m_manager.setKeepsModificationTimes(false);
    ASSERT_TRUE(writeFile(onServer(QStringLiteral("page.html")), "<p>", old));
    ASSERT_TRUE(writeFile(local(QStringLiteral("style.css")), "p {}", old));
    EXPECT_EQ(run(download(QStringLiteral("page.html"))).timeNotKept, std::nullopt);
    // Even vsftpd leaves timeNotKept empty here: with the setting off, no time was to be kept and
    // so none is missing.
    EXPECT_EQ(run(upload(QStringLiteral("style.css"))).timeNotKept, std::nullopt);
    EXPECT_GT(timeOf(local(QStringLiteral("page.html"))), old.addYears(1));
    EXPECT_GT(timeOf(onServer(QStringLiteral("style.css"))), old.addYears(1));
}

INSTANTIATE_TEST_SUITE_P(Servers, TimeKeepingTest,
    testing::Values(Server::pyftpdlib, Server::vsftpd, Server::sshd),
    [](const testing::TestParamInfo<Server> &info) {
        // The returned text becomes the end of the test's name, as in ".../Vsftpd", so it must be
        // unique and made of letters and digits.
        return info.param == Server::pyftpdlib ? "Pyftpdlib"
            : info.param == Server::vsftpd     ? "Vsftpd"
                                               : "Sshd";
    });

} // namespace
