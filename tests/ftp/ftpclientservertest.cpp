/*
 * Runs the FTP client against live pyftpdlib and vsftpd processes and compares what its futures
 * report with what lies in the server's root directory, which the tests read and write directly on
 * disk. The parameterised fixture starts a new server and a new client for each test, and several
 * tests count on finding the root empty. An operation's outcome goes through ftpErrorOf(), which
 * gives an empty optional on success, so a result is read after that check. The IPv6 suite at the
 * end reuses the same fixture with another address.
 */
#include <ctime>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "remote/ftperror.h"
#include "support/ftpfuturewait.h"
#include "support/ftpserverprocess.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// Both servers list times in UTC; the listing is read in the local zone, so make it UTC
// before anything reads the zone.
const bool zoneIsUtc = [] {
    // tzset() takes the zone from the TZ variable, so the variable has to be set first; in the
    // other order the C library would keep the zone it started with.
    qputenv("TZ", "UTC");
    ::tzset();
    // The value itself says nothing. It lets the initializer of a namespace-scope constant run the
    // two calls above, and SetUp() reads it.
    return true;
}();

// Compares names exactly, case included, and takes the first match. The entry is returned as a
// copy, so it stays valid when the list was a temporary, as in entryNamed(listing(), inner).
std::optional<RemoteEntry> entryNamed(const QList<RemoteEntry> &entries, const QString &name)
{
    for (const RemoteEntry &entry : entries) {
        if (entry.name == name)
            return entry;
    }
    return std::nullopt;
}

// One row of the parameter table. The address is turned into a QString with fromLatin1() in
// SetUp(), so it has to be plain Latin-1 text.
struct ServerCase
{
    FtpServerProcess::Kind kind;
    const char *listenAddress;
};

// googletest builds a new fixture object for each test and parameter, so no working directory,
// login or file carries over from one test to the next.
class RealServerTest : public testing::TestWithParam<ServerCase>
{
protected:
    // The server has to be running before its host, port and account are read for the client. A
    // failed ASSERT leaves this method early; googletest then skips the test body but still calls
    // TearDown(), with m_client possibly null.
    void SetUp() override
    {
        ASSERT_TRUE(zoneIsUtc);
        m_server = std::make_unique<FtpServerProcess>(
            GetParam().kind, QString::fromLatin1(GetParam().listenAddress));
        ASSERT_TRUE(m_server->isRunning()) << m_server->startError().toStdString();
        // Creating the client does not log in. Apart from the login test, the tests start with an
        // ordinary operation and rely on the client connecting by itself for it.
        m_client = FTPClient::create(
            m_server->host(), m_server->port(), m_server->user(), m_server->password());
        ASSERT_TRUE(m_local.isValid());
    }

    // The outcome of the disconnect is dropped on purpose: some tests end after a refusal, and
    // what counts has been checked by then.
    void TearDown() override
    {
        if (m_client)
            ftpErrorOf(m_client->disconnect());
    }

    // Lists the client's current directory, so the result depends on the changeDirectory() calls
    // before it. On an error it records a failure and returns an empty list, which lets the test
    // go on; result() is read only when there was no error.
    QList<RemoteEntry> listing()
    {
        QFuture<QList<RemoteEntry>> future = m_client->list();
        const std::optional<FTPError> error = ftpErrorOf(future);
        EXPECT_FALSE(error) << (error ? error->what() : "");
        return error ? QList<RemoteEntry>() : future.result();
    }

    QString remoteRoot() const { return m_server->rootPath(); }
    QString local(const QString &name) const { return m_local.filePath(name); }

    // Members are destroyed in reverse order of declaration, so the fixture lets go of the client
    // before the server process it talks to.
    std::unique_ptr<FtpServerProcess> m_server;
    std::shared_ptr<FTPClient> m_client;
    QTemporaryDir m_local;
};

// A macro, so that a failure is reported at the line of the test that used it. The argument is
// evaluated once, the do-while makes the whole a single statement, and the underscore in error_
// keeps it apart from a variable named error in the test.
#define EXPECT_DONE(future)                                                                        \
    do {                                                                                           \
        const std::optional<FTPError> error_ = ftpErrorOf(future);                                 \
        EXPECT_FALSE(error_) << (error_ ? error_->what() : "");                                    \
    } while (false)

// The correct login comes first: it shows that the server is up and accepts the account, so the
// later failure can only come from the password.
TEST_P(RealServerTest, LoginAndWrongPassword)
{
    EXPECT_DONE(m_client->connect());
    const auto wrong = FTPClient::create(
        m_server->host(), m_server->port(), m_server->user(), QStringLiteral("not the password"));
    const std::optional<FTPError> error = ftpErrorOf(wrong->connect());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), FTPError::Case::authenticationFailed);
    // 530 is FTP's code for "not logged in". The message has to begin with the server's own reply,
    // code included.
    EXPECT_TRUE(error->message().startsWith(QStringLiteral("530"))) << error->what();
    // The failed client stays idle and tries again on the next call.
    EXPECT_EQ(ftpErrorOf(wrong->list())->errorCase(), FTPError::Case::authenticationFailed);
}

// The names hold a space and non-ASCII letters, so quoting or encoding them wrongly on the way out
// or back would break the match with the disk or with the listing.
TEST_P(RealServerTest, DirectoriesInAndOut)
{
    const QString outer = QStringLiteral("outer dir");
    const QString inner = QStringLiteral("Ünïcödé ñame");
    EXPECT_DONE(m_client->makeDirectory(outer));
    EXPECT_DONE(m_client->makeDirectory(outer + u'/' + inner));
    EXPECT_TRUE(QFileInfo(remoteRoot() + u'/' + outer + u'/' + inner).isDir());

    // From here on the relative names depend on the current directory: "outer dir", then the inner
    // one, then back through ".." and finally to the root with "/".
    EXPECT_DONE(m_client->changeDirectory(outer));
    std::optional<RemoteEntry> entry = entryNamed(listing(), inner);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, RemoteEntry::Kind::directory);

    EXPECT_DONE(m_client->changeDirectory(inner));
    EXPECT_TRUE(listing().isEmpty());
    EXPECT_DONE(m_client->changeDirectory(QStringLiteral("..")));
    EXPECT_TRUE(entryNamed(listing(), inner));
    EXPECT_DONE(m_client->changeDirectory(QStringLiteral("/")));
    entry = entryNamed(listing(), outer);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, RemoteEntry::Kind::directory);

    // A refused change must leave the client where it was. The relative remove(outer, true)
    // further down works only if the current directory is still the root.
    const std::optional<FTPError> missing
        = ftpErrorOf(m_client->changeDirectory(QStringLiteral("/no such")));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->errorCase(), FTPError::Case::serverError);
    EXPECT_TRUE(missing->message().startsWith(QStringLiteral("550"))) << missing->what();

    // The inner directory goes first, so the outer one is empty when its turn comes. One path is
    // absolute and the other relative, which covers both forms; the flag is true for a directory
    // and false for a file.
    EXPECT_DONE(m_client->remove(QStringLiteral("/") + outer + u'/' + inner, true));
    EXPECT_DONE(m_client->remove(outer, true));
    EXPECT_FALSE(entryNamed(listing(), outer));
    EXPECT_FALSE(QFileInfo::exists(remoteRoot() + u'/' + outer));
}

TEST_P(RealServerTest, RenameAndDeleteAFile)
{
    // The file is put straight into the server's root, so this test does not depend on uploads
    // working.
    ASSERT_TRUE(writeFile(remoteRoot() + QStringLiteral("/first.txt"), "content"));
    EXPECT_DONE(m_client->rename(QStringLiteral("first.txt"), QStringLiteral("second name é.txt")));
    const QList<RemoteEntry> entries = listing();
    EXPECT_FALSE(entryNamed(entries, QStringLiteral("first.txt")));
    const std::optional<RemoteEntry> renamed
        = entryNamed(entries, QStringLiteral("second name é.txt"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->kind, RemoteEntry::Kind::file);
    // "content" is 7 bytes long, so the size shows that the renamed entry is still the same file.
    EXPECT_EQ(renamed->size, 7);

    const std::optional<FTPError> refused
        = ftpErrorOf(m_client->rename(QStringLiteral("gone.txt"), QStringLiteral("x.txt")));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->errorCase(), FTPError::Case::serverError);

    // This also shows that the session is still usable after the refused rename.
    EXPECT_DONE(m_client->remove(QStringLiteral("second name é.txt"), false));
    EXPECT_TRUE(listing().isEmpty());
    EXPECT_TRUE(QDir(remoteRoot()).isEmpty());
}

// vsftpd with chmod_enable (its default) and pyftpdlib with the M permission both take it;
// a missing file is refused with the server's own 550, not as a server without SITE CHMOD.
TEST_P(RealServerTest, SiteChmodSetsTheModeOnDisk)
{
    const QString path = remoteRoot() + QStringLiteral("/cgi.sh");
    ASSERT_TRUE(writeFile(path, "#!/bin/sh\n"));
    // Each later mode differs from the one before it, so a call that reported success without
    // changing anything would be caught on the second round at the latest.
    for (const int mode : {0755, 0640, 0700}) {
        EXPECT_DONE(m_client->setPermissions(QStringLiteral("cgi.sh"), mode));
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        // st_mode also holds the file type: a regular file with mode 0755 reads 0100755. The mask
        // 07777 keeps the permission, setuid, setgid and sticky bits, which leaves 0755 to
        // compare.
        EXPECT_EQ(status.st_mode & 07777, mode_t(mode)) << std::oct << mode;
        const std::optional<RemoteEntry> listed = entryNamed(listing(), QStringLiteral("cgi.sh"));
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->permissions, mode) << std::oct << mode;
        EXPECT_FALSE(listed->owner.isEmpty());
    }
    const std::optional<FTPError> missing
        = ftpErrorOf(m_client->setPermissions(QStringLiteral("gone.sh"), 0755));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->errorCase(), FTPError::Case::serverError);
    // errorDescription() puts "Server error: " before the reply, whereas message() in the other
    // tests begins with the code itself.
    EXPECT_TRUE(missing->errorDescription().startsWith(QStringLiteral("Server error: 550")))
        << missing->errorDescription().toStdString();
}

// vsftpd with chmod_enable=NO answers SITE CHMOD with 500: the refusal says so, and the
// file keeps its mode.
TEST(RefusingServer, SiteChmodIsRefusedAndTheModeStays)
{
    // The final false is what switches chmod off in this vsftpd. The server is set up here,
    // outside the fixture, because the shared one accepts the command.
    FtpServerProcess server(
        FtpServerProcess::Kind::vsftpd, QStringLiteral("127.0.0.1"), std::nullopt, 0, false);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QString path = server.rootPath() + QStringLiteral("/cgi.sh");
    ASSERT_TRUE(writeFile(path, "#!/bin/sh\n"));
    // A new file's mode depends on the umask, so it is fixed at 0644 first. As the request below
    // asks for 0755, finding 0644 afterwards proves that nothing was changed.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const auto client
        = FTPClient::create(server.host(), server.port(), server.user(), server.password());
    const std::optional<FTPError> refused
        = ftpErrorOf(client->setPermissions(QStringLiteral("cgi.sh"), 0755));
    ASSERT_TRUE(refused);
    // The 500 reply has its own case here, while the 550 for a missing file in the test above
    // stays a plain serverError.
    EXPECT_EQ(refused->errorCase(), FTPError::Case::permissionsRefused);
    EXPECT_EQ(refused->errorDescription(),
        QStringLiteral("The server does not allow changing permissions."));
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode_t(0644));
    ftpErrorOf(client->disconnect());
}

TEST_P(RealServerTest, UploadAndDownloadByteForByte)
{
    // 3 MiB and 123 bytes make 3145851 bytes, so the file does not end on a round block boundary
    // and a lost last piece would show. The fixed seed gives the same content on each run.
    QByteArray large(3 * 1024 * 1024 + 123, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char &byte : large)
        byte = char(generator.bounded(256));
    // With its length given, the text keeps the NUL and the bytes after it.
    constexpr char smallText[] = "line one\r\nline two\n\0binary";
    // sizeof counts the closing NUL of the literal, hence the minus one: 27 - 1 = 26 bytes. Built
    // without a length, the array would end at the embedded NUL, after 19 bytes.
    const QByteArray small(smallText, sizeof smallText - 1);
    ASSERT_TRUE(small.contains('\0') && small.endsWith("binary"));
    const struct
    {
        QString name;
        QByteArray content;
    } files[] = {
        {QStringLiteral("empty file"), {}},
        {QStringLiteral("small ü.txt"), small},
        {QStringLiteral("large.bin"), large},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name.toStdString());
        // Source and target have different local names. With one name for both, the comparison
        // after the download could pass on the file that was written before the upload.
        const QString source = local(QStringLiteral("up-") + f.name);
        ASSERT_TRUE(writeFile(source, f.content));
        qint64 uploaded = 0;
        std::optional<qint64> uploadTotal;
        // Each progress call overwrites the last, so the checks see the final report, which must
        // equal the whole size. The callback writes to locals of this loop by reference;
        // EXPECT_DONE takes the outcome before they go out of scope.
        EXPECT_DONE(
            m_client->upload(source, f.name, [&](qint64 bytes, std::optional<qint64> total) {
                uploaded = bytes;
                uploadTotal = total;
            }));
        EXPECT_EQ(uploaded, f.content.size());
        // An empty file needs no progress report at all, so its total is left unchecked; the byte
        // count still matches because it starts at 0.
        if (!f.content.isEmpty()) {
            EXPECT_EQ(uploadTotal, f.content.size());
        }
        // Reading the server's disk checks the upload by itself. A fault that upload and download
        // undo for each other would otherwise pass.
        EXPECT_EQ(readFile(remoteRoot() + u'/' + f.name), f.content);

        const QString target = local(QStringLiteral("down-") + f.name);
        std::optional<qint64> reportedTotal;
        qint64 downloaded = 0;
        EXPECT_DONE(
            m_client->download(f.name, target, [&](qint64 bytes, std::optional<qint64> total) {
                downloaded = bytes;
                reportedTotal = total;
            }));
        EXPECT_EQ(readFile(target), f.content);
        EXPECT_EQ(downloaded, f.content.size());
        if (!f.content.isEmpty()) {
            EXPECT_EQ(reportedTotal, f.content.size());
        }
        const std::optional<RemoteEntry> entry = entryNamed(listing(), f.name);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->size, f.content.size());
    }
}

TEST_P(RealServerTest, FailedDownloadKeepsTheLocalFile)
{
    const QString target = local(QStringLiteral("keep.txt"));
    ASSERT_TRUE(writeFile(target, "precious"));
    const std::optional<FTPError> error
        = ftpErrorOf(m_client->download(QStringLiteral("not there.txt"), target, {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), FTPError::Case::serverError);
    EXPECT_TRUE(error->message().startsWith(QStringLiteral("550"))) << error->what();
    EXPECT_EQ(readFile(target), QByteArray("precious"));
    // Hidden files are included, so a temporary file left behind under a dot name would show up as
    // a second entry.
    EXPECT_EQ(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("keep.txt")});
    // Works only if the failed transfer left the control connection in step, with no stray reply
    // waiting to be taken for this command's answer.
    EXPECT_DONE(m_client->changeDirectory(QStringLiteral("/")));
}

TEST_P(RealServerTest, ListedDatesAreTheFilesTimes)
{
    const QDateTime old(QDate(2020, 3, 7), QTime(14, 30, 27), QTimeZone::utc());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // An hour ago may already be yesterday, so the expected values below take the date from this
    // moment and not from now.
    const QDateTime recent = now.addSecs(-3600);
    // pyftpdlib offers MLSD, which gives the times to the second; vsftpd's LIST gives older
    // files their day only and newer ones the minute.
    const bool exact = GetParam().kind == FtpServerProcess::Kind::pyftpdlib;
    // The clock gives milliseconds but MLSD whole seconds here: a time of 14:30:27.640 has to be
    // compared as 14:30:27.
    const auto toSecond = [](const QDateTime &moment) {
        return QDateTime::fromSecsSinceEpoch(moment.toSecsSinceEpoch(), QTimeZone::utc());
    };
    // modified is the time put on the file, listed the one the client should report. The old
    // file's 14:30:27 is expected unchanged from pyftpdlib and as 00:00 of the same day from
    // vsftpd.
    const struct
    {
        QString name;
        QDateTime modified;
        QDateTime listed;
    } files[] = {
        {QStringLiteral("old.txt"), old,
            exact ? old : QDateTime(old.date(), QTime(0, 0), QTimeZone::utc())},
        {QStringLiteral("recent.txt"), recent,
            exact ? toSecond(recent)
                  : QDateTime(recent.date(), QTime(recent.time().hour(), recent.time().minute()),
                      QTimeZone::utc())},
    };
    for (const auto &f : files) {
        const QString path = remoteRoot() + u'/' + f.name;
        ASSERT_TRUE(writeFile(path, "x", f.modified));
    }
    const QList<RemoteEntry> entries = listing();
    for (const auto &f : files) {
        SCOPED_TRACE(f.name.toStdString());
        const std::optional<RemoteEntry> entry = entryNamed(entries, f.name);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(entry->modified);
        EXPECT_EQ(entry->modified->toUTC(), f.listed)
            << entry->modified->toString(Qt::ISODate).toStdString();
        // The flag has to tell a true midnight or full minute from one that merely stands in for
        // missing digits.
        EXPECT_EQ(entry->modifiedIsExact, exact);
    }
}

TEST_P(RealServerTest, ModificationTimesAreReadAndSetWhereTheServerOffersThem)
{
    const QString path = remoteRoot() + QStringLiteral("/page.html");
    const QDateTime written(QDate(2021, 6, 5), QTime(4, 3, 2), QTimeZone::utc());
    ASSERT_TRUE(writeFile(path, "<p>", written));
    // The future is kept in a variable because it is read twice, first for the error and then for
    // the time.
    QFuture<QDateTime> read = m_client->modificationTime(QStringLiteral("page.html"));
    EXPECT_DONE(read);
    EXPECT_EQ(read.result(), written);

    const QDateTime wanted(QDate(2019, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    const std::optional<FTPError> set
        = ftpErrorOf(m_client->setModificationTime(QStringLiteral("page.html"), wanted));
    // Read from the disk after the call has finished, so it shows what the server did and not what
    // the client believes.
    const QDateTime onDisk = QFileInfo(path).lastModified().toUTC();
    if (GetParam().kind == FtpServerProcess::Kind::pyftpdlib) {
        EXPECT_FALSE(set) << set->what();
        EXPECT_EQ(onDisk, wanted);
    } else {
        // vsftpd offers MDTM but not MFMT.
        ASSERT_TRUE(set);
        EXPECT_EQ(set->errorCase(), FTPError::Case::notOffered);
        EXPECT_EQ(onDisk, written);
    }
    const std::optional<FTPError> missing
        = ftpErrorOf(m_client->modificationTime(QStringLiteral("gone.html")));
    ASSERT_TRUE(missing);
    // A missing file has to stay apart from a missing command: both servers offer the query, so
    // this is serverError and not notOffered.
    EXPECT_EQ(missing->errorCase(), FTPError::Case::serverError);
}

// The lambda supplies the last part of the test name, as in
// Servers/RealServerTest.RenameAndDeleteAFile/Vsftpd; googletest accepts letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Servers, RealServerTest,
    testing::Values(ServerCase {FtpServerProcess::Kind::pyftpdlib, "127.0.0.1"},
        ServerCase {FtpServerProcess::Kind::vsftpd, "127.0.0.1"}),
    [](const testing::TestParamInfo<ServerCase> &info) {
        return info.param.kind == FtpServerProcess::Kind::pyftpdlib ? "Pyftpdlib" : "Vsftpd";
    });

// Adds nothing to the fixture, but parameters are bound to a suite by name. The separate class
// gives the IPv6 address its own tests instead of repeating all those above.
class RealServerIPv6Test : public RealServerTest
{
};

// A PASV reply has room for an IPv4 address only, so over ::1 the listing and the download both
// need a data connection opened in another way.
TEST_P(RealServerIPv6Test, ListAndDownload)
{
    ASSERT_TRUE(writeFile(remoteRoot() + QStringLiteral("/over six.txt"), "sixth version"));
    const std::optional<RemoteEntry> entry = entryNamed(listing(), QStringLiteral("over six.txt"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->size, 13);
    const QString target = local(QStringLiteral("six.txt"));
    EXPECT_DONE(m_client->download(QStringLiteral("over six.txt"), target, {}));
    EXPECT_EQ(readFile(target), QByteArray("sixth version"));
}

INSTANTIATE_TEST_SUITE_P(Servers, RealServerIPv6Test,
    testing::Values(ServerCase {FtpServerProcess::Kind::pyftpdlib, "::1"},
        ServerCase {FtpServerProcess::Kind::vsftpd, "::1"}),
    [](const testing::TestParamInfo<ServerCase> &info) {
        return info.param.kind == FtpServerProcess::Kind::pyftpdlib ? "Pyftpdlib" : "Vsftpd";
    });

} // namespace
