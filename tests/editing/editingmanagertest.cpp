/*
 * Drives the editing manager against a running FTP or SFTP server, from opening a file to ending
 * the edit. The fixture starts the server, hands a client to the transfer manager and builds the
 * editing manager on top of that. A test opens a listed file, waits for the signal that carries
 * the copy's path, saves the copy through sed and then reads the server's folder straight from
 * disk. Transfers finish through the event loop, so results that need one are polled or awaited.
 */
#include <chrono>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "editing/editingmanager.h"
#include "editing/privatecopy.h"
#include "editing/standineditor.h"
#include "engines/remoteclientfactory.h"
#include "support/ftpserverprocess.h"
#include "support/sshserverprocess.h"
#include "support/testfiles.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

// Keeps the event loop running while it polls, for at most 20 seconds. A plain sleep would hold up
// the very signals that make the condition true.
bool eventually(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 20000);
}

// Qt reports the owner's rights twice, as Owner and as User flags, when the process owns the file.
// An exact comparison with mode 0600 therefore needs both pairs.
constexpr QFile::Permissions ownerReadWrite
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

/// The same through either engine: a real FTP server or a real sshd.
class EditingManagerTest : public testing::TestWithParam<RemoteProtocol>
{
protected:
    void SetUp() override
    {
        // Set before a file is opened, so that the copies land in this test's temporary folder and
        // not in the user's real cache.
        qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
        RemoteClient::Configuration configuration;
        configuration.protocol = GetParam();
        if (GetParam() == RemoteProtocol::ftp) {
            m_ftp = std::make_unique<FtpServerProcess>(FtpServerProcess::Kind::pyftpdlib);
            // A failed ASSERT in SetUp makes GoogleTest skip the test body, which would otherwise
            // use a client that was not made.
            ASSERT_TRUE(m_ftp->isRunning()) << m_ftp->startError().toStdString();
            configuration.host = m_ftp->host();
            configuration.port = m_ftp->port();
            configuration.username = m_ftp->user();
            configuration.password = m_ftp->password();
            m_root = m_ftp->rootPath();
            m_folder = QStringLiteral("/");
        } else {
            m_ssh = std::make_unique<SshServerProcess>();
            ASSERT_TRUE(m_ssh->isRunning()) << m_ssh->startError().toStdString();
            // Only the server's own user key: no agent of the user's takes part.
            ::unsetenv("SSH_AUTH_SOCK");
            // This replaces the whole configuration, including the protocol set above.
            configuration = m_ssh->clientConfiguration();
            // The SFTP session starts in the server's folder, which is a local path here.
            m_root = m_ssh->rootPath();
            m_folder = m_root;
        }
        m_client = createRemoteClient(configuration);
        m_transfers.setClient(m_client);
        m_editing.setSaveDelay(100ms);
    }

    // The server runs on this machine, so its files can be read and changed here without going
    // through the client under test.
    QString onServer(const QString &relative) const { return QDir(m_root).filePath(relative); }

    /// The entry of @p name as the browser would have it: from a listing of the server.
    RemoteEntry listed(const QString &name)
    {
        // A sibling has its own connection, so listing does not disturb the client that the
        // transfers use.
        const std::shared_ptr<RemoteClient> lister = m_client->sibling();
        lister->connect().waitForFinished();
        const QList<RemoteEntry> entries = lister->list().result();
        lister->disconnect().waitForFinished();
        for (const RemoteEntry &entry : entries) {
            if (entry.name == name)
                return entry;
        }
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }

    // Reads the state anew on each call, so it can be polled. At least one file must be open.
    EditedFile::State stateOfFirst() const { return m_editing.fileAt(0).state; }

    QTemporaryDir m_cache;
    std::unique_ptr<FtpServerProcess> m_ftp;
    std::unique_ptr<SshServerProcess> m_ssh;
    QString m_root;
    /// The server's name of m_root.
    QString m_folder;
    std::shared_ptr<RemoteClient> m_client;
    TransferManager m_transfers;
    // Declared last because it is built on m_transfers. Members are destroyed in reverse order, so
    // it goes first, and the servers outlive everything that talks to them.
    EditingManager m_editing {m_transfers};
};

TEST_P(EditingManagerTest, SavesGoBackAndAServerChangeIsNeverReplacedUnasked)
{
    const QString onServer = this->onServer(QStringLiteral("index.html"));
    ASSERT_TRUE(writeFile(onServer, "<p>old</p>\n"));
    // Both spies exist before the first open, so no signal can be missed.
    QSignalSpy ready(&m_editing, &EditingManager::copyReady);
    QSignalSpy conflicts(&m_editing, &EditingManager::conflictFound);

    m_editing.open(listed(QStringLiteral("index.html")), m_folder, QStringLiteral("Web"),
        EditingManager::Application::chosen);
    ASSERT_TRUE(ready.wait(20000));
    const QString copy = ready.first().at(1).toString();
    EXPECT_EQ(ready.first().at(2).value<EditingManager::Application>(),
        EditingManager::Application::chosen);
    const QFileInfo copyInfo(copy);
    EXPECT_EQ(copyInfo.fileName(), QStringLiteral("index.html"));
    // Going up twice from the copy must reach the root: each copy has one folder of its own in
    // between.
    EXPECT_EQ(QFileInfo(copyInfo.absolutePath()).absolutePath(), PrivateCopy::root());
    EXPECT_TRUE(PrivateCopy::root().startsWith(m_cache.path()));
    EXPECT_EQ(copyInfo.permissions(), ownerReadWrite);
    // A folder needs the execute right to be entered, so it is 0700 where the file is 0600.
    EXPECT_EQ(QFileInfo(copyInfo.absolutePath()).permissions(),
        ownerReadWrite | QFile::ExeOwner | QFile::ExeUser);
    EXPECT_EQ(QFileInfo(PrivateCopy::root()).permissions(),
        ownerReadWrite | QFile::ExeOwner | QFile::ExeUser);
    EXPECT_EQ(readFile(copy), "<p>old</p>\n");

    // A save by rename goes back to the server.
    ASSERT_TRUE(saveLikeSed(copy, QStringLiteral("s/old/new/")));
    ASSERT_TRUE(eventually([&] { return readFile(onServer) == "<p>new</p>\n"; }));
    // Waited for separately: the bytes can be on the server's disk before the manager has noted
    // the end of the upload.
    ASSERT_TRUE(eventually([&] { return stateOfFirst() == EditedFile::State::editing; }));
    EXPECT_FALSE(m_editing.fileAt(0).changesNotUploaded);
    EXPECT_EQ(m_editing.changesNotUploadedCount(), 0);
    // sed put a new file in the copy's place, and the rights must still be the owner's alone.
    EXPECT_EQ(QFileInfo(copy).permissions(), ownerReadWrite);

    // Someone changes the file on the server, then the copy is saved again.
    ASSERT_TRUE(writeFile(onServer, "<p>changed by a colleague</p>\n"));
    ASSERT_TRUE(saveLikeSed(copy, QStringLiteral("s/new/newer/")));
    ASSERT_TRUE(conflicts.wait(20000));
    EXPECT_EQ(stateOfFirst(), EditedFile::State::conflict);
    EXPECT_EQ(m_editing.changesNotUploadedCount(), 1);
    EXPECT_EQ(readFile(onServer), "<p>changed by a colleague</p>\n");
    EXPECT_EQ(readFile(copy), "<p>newer</p>\n");

    // Keeping the server's file loses nothing on either side.
    m_editing.answerConflict(conflicts.first().at(0).toUuid(), false);
    EXPECT_EQ(stateOfFirst(), EditedFile::State::keptServerFile);
    EXPECT_EQ(readFile(onServer), "<p>changed by a colleague</p>\n");
    EXPECT_EQ(readFile(copy), "<p>newer</p>\n");
    // Declining must not start an upload.
    EXPECT_EQ(m_transfers.activeCount(), 0);

    // The next save asks again; replacing then uploads the copy.
    ASSERT_TRUE(saveLikeSed(copy, QStringLiteral("s/newer/newest/")));
    ASSERT_TRUE(conflicts.wait(20000));
    // The spy holds two questions by now, so the newest one is taken. This time the answer allows
    // the replacement.
    m_editing.answerConflict(conflicts.last().at(0).toUuid(), true);
    ASSERT_TRUE(eventually([&] { return readFile(onServer) == "<p>newest</p>\n"; }));
    ASSERT_TRUE(eventually([&] { return stateOfFirst() == EditedFile::State::editing; }));

    // Stopping removes the copy and its folder.
    m_editing.stopEditing(m_editing.fileAt(0).id);
    // Checked without waiting: stopping takes effect before the call returns.
    EXPECT_EQ(m_editing.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(copyInfo.absolutePath()));
    EXPECT_EQ(readFile(onServer), "<p>newest</p>\n");
}

TEST_P(EditingManagerTest, ServerNamesStayOneSegmentAndNeverCollide)
{
    struct Case
    {
        QString serverName;
        QString localName;
    };
    // Slashes and line breaks become underscores, which leaves the dots in "a_.._.._b" without
    // meaning as a path. A name that is empty or just ".." has nothing usable and becomes "file".
    for (const Case &c : {Case {QStringLiteral("a/../../b"), QStringLiteral("a_.._.._b")},
             Case {QStringLiteral(".."), QStringLiteral("file")},
             Case {QStringLiteral(""), QStringLiteral("file")},
             Case {QStringLiteral("line\nbreak"), QStringLiteral("line_break")},
             Case {QStringLiteral("plain.txt"), QStringLiteral("plain.txt")}})
        EXPECT_EQ(PrivateCopy::localName(c.serverName), c.localName) << c.serverName.toStdString();

    // Two files of one name in different folders get folders of their own.
    ASSERT_TRUE(writeFile(onServer(QStringLiteral("a/same.txt")), "a"));
    ASSERT_TRUE(writeFile(onServer(QStringLiteral("b/same.txt")), "b"));
    const QString a = QDir(m_folder).filePath(QStringLiteral("a"));
    const QString b = QDir(m_folder).filePath(QStringLiteral("b"));
    QSignalSpy ready(&m_editing, &EditingManager::copyReady);
    RemoteEntry entry {QStringLiteral("same.txt")};
    // The second open comes before the first download has been waited for, so the two must keep
    // apart while both are under way.
    m_editing.open(entry, a, {}, EditingManager::Application::preferred);
    m_editing.open(entry, b, {}, EditingManager::Application::preferred);
    ASSERT_TRUE(eventually([&] { return ready.count() == 2; }));
    const QString first = ready.at(0).at(1).toString();
    const QString second = ready.at(1).at(1).toString();
    EXPECT_NE(first, second);
    // The two signals may come in either order, so contents are checked by the manager's order,
    // which is the order of opening.
    EXPECT_EQ(readFile(m_editing.fileAt(0).localPath), "a");
    EXPECT_EQ(readFile(m_editing.fileAt(1).localPath), "b");

    // Opening one again shows the same copy, downloading nothing.
    const qsizetype transfers = m_transfers.count();
    m_editing.open(entry, a, {}, EditingManager::Application::chosen);
    // No wait here: for a copy that is already there the signal comes from within open().
    ASSERT_EQ(ready.count(), 3);
    EXPECT_EQ(ready.at(2).at(1).toString(), m_editing.fileAt(0).localPath);
    EXPECT_EQ(m_transfers.count(), transfers);
}

INSTANTIATE_TEST_SUITE_P(Engines, EditingManagerTest,
    testing::Values(RemoteProtocol::ftp, RemoteProtocol::sftp),
    [](const testing::TestParamInfo<RemoteProtocol> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names.
        return info.param == RemoteProtocol::ftp ? "ftp" : "sftp";
    });

} // namespace
