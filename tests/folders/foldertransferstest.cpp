// Whole folders through the models: downloads and uploads of trees against the real servers
// and a hostile scripted one, conflicts answered once per batch, and tree deletion.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "folders/foldertransfers.h"
#include "ftp/ftpclient.h"
#include "support/ftpscriptedclient.h"
#include "support/ftpserverprocess.h"
#include "support/qtprinters.h"
#include "support/scriptedftppeer.h"
#include "support/scriptedtreeserver.h"
#include "support/testfiles.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

using Snapshot = QMap<QString, QByteArray>;

/// Every entry below @p root without following links: folders as "<folder>", links as
/// "<link>", files as their bytes.
Snapshot snapshotOf(const QString &root)
{
    // A map ordered by path relative to the root, so trees in different places compare equal
    // whatever order the disk lists them in.
    Snapshot snapshot;
    // Hidden brings in names such as .htaccess, and System brings in links whose target is
    // missing. Without them a stray entry could go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        const QFileInfo info = it.fileInfo();
        // Asked first because isDir() follows links: a link to a folder would otherwise be
        // recorded as a folder.
        if (info.isSymLink())
            snapshot.insert(relative, "<link>");
        else if (info.isDir())
            snapshot.insert(relative, "<folder>");
        else
            snapshot.insert(relative, readFile(path));
    }
    return snapshot;
}

/// The nested tree both directions are checked with: non-ASCII names, spaces, empty
/// folders, hidden files, a symbolic link and a file of several data blocks.
bool makeFixtureTree(const QString &root)
{
    // Makes six files and one link in nine folders, "site" included; the tests below count on
    // these numbers. The chain stops at the first step that fails.
    const QDir dir(root);
    return writeFile(dir.filePath(u"site/index.html"_s), "<html>")
        && writeFile(dir.filePath(u"site/.htaccess"_s), "Deny")
        && writeFile(dir.filePath(u"site/Fotos Sommer/Grüße aus Köln.jpg"_s), patterned(700, 'k'))
        && writeFile(dir.filePath(u"site/Fotos Sommer/日本/東京.txt"_s), "tokyo")
        && writeFile(dir.filePath(u"site/big.bin"_s), patterned(3 * 1024 * 1024 + 17, 'b'))
        && writeFile(dir.filePath(u"site/deep/a/b/c/leaf.txt"_s), "leaf")
        && QDir().mkpath(dir.filePath(u"site/empty"_s))
        && QDir().mkpath(dir.filePath(u"site/deep/a/empty too"_s))
        && QFile::link(u"index.html"_s, dir.filePath(u"site/link to index"_s));
}

/// The fixture as it must arrive: everything but the link.
Snapshot withoutLinks(Snapshot snapshot)
{
    // The snapshot came by value, so the caller's own stays whole. A file with exactly the bytes
    // "<link>" would be dropped as well; the fixture has none.
    snapshot.removeIf([](const auto &entry) { return entry.value() == "<link>"; });
    return snapshot;
}

// The two models as the tests use them, with the folder model built on the transfer model. Each
// instance serves one client.
class FolderModels
{
public:
    explicit FolderModels(const std::shared_ptr<FTPClient> &client)
        : folders(transfers)
    {
        transfers.setClient(client);
    }

    /// Waits until the batch has finished, answering a question with @p answer.
    const TransferBatch &waitFor(
        const QUuid &id, const std::function<void(FolderTransfers &, const QUuid &)> &answer = {})
    {
        QSignalSpy changes(&folders, &FolderTransfers::batchChanged);
        // The batch is looked up again on each pass, since both an answer and a change signal can
        // move it on.
        while (folders.batch(id) && !folders.batch(id)->isFinished()) {
            if (folders.batch(id)->state == TransferBatch::State::awaitingAnswer) {
                if (!answer) {
                    ADD_FAILURE() << "the batch asked, and the test has no answer";
                    break;
                }
                // The answer must move the batch forward, or this loop would ask it again without
                // end. After it the state is checked at once, with no wait, because the batch may
                // already be finished or have its next question ready.
                answer(folders, id);
                continue;
            }
            // The minute counts from one change to the next, not for the whole batch, so a long
            // batch passes as long as it keeps reporting.
            if (!changes.wait(60000)) {
                ADD_FAILURE() << "the batch stopped moving";
                break;
            }
        }
        // The id must belong to a batch the model knows. What comes back is a reference to the
        // model's batch, not a copy, so a test that needs an earlier state has to copy it, as the
        // removal tests do.
        return *folders.batch(id);
    }

    // Must stay above folders, which is constructed from it and has to be destroyed before it.
    TransferManager transfers;
    FolderTransfers folders;
};

RemoteEntry folderNamed(const QString &name)
{
    return {name, RemoteEntry::Kind::directory};
}

RemoteEntry fileNamed(const QString &name)
{
    return {name, RemoteEntry::Kind::file};
}

/// A link as a listing gives it: "name -> target".
RemoteEntry linkNamed(const QString &listedName)
{
    // The name keeps its target, as in "top link -> stays.txt", and the flags say so. Removal has
    // to cut the target off and delete "top link".
    RemoteEntry link = fileNamed(listedName);
    link.isSymbolicLink = true;
    link.nameCarriesLinkTarget = true;
    return link;
}

/// The DELE and RMD commands the peer received, once its connections have ended.
QList<QByteArray> deletions(ScriptedFtpPeer &peer)
{
    // Waiting for the connections to end makes the command lists complete; a deletion still on its
    // way would be missed otherwise.
    EXPECT_TRUE(peer.waitForHandled(peer.connectionCount()));
    QList<QByteArray> sent;
    for (int connection = 0; connection < peer.connectionCount(); ++connection)
        for (const QByteArray &command : peer.commands(connection))
            if (command.startsWith("DELE") || command.startsWith("RMD"))
                sent.append(command);
    return sent;
}

// Keeps the order in which the batch reported the items, so comparisons check that order too.
QStringList leftPaths(const QList<TransferBatch::LeftItem> &items)
{
    QStringList paths;
    for (const TransferBatch::LeftItem &item : items)
        paths.append(item.path);
    return paths;
}

// --- Against the real servers -------------------------------------------------------------

class RealServerFolders : public testing::TestWithParam<FtpServerProcess::Kind>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        ASSERT_TRUE(m_local.isValid());
    }

    std::shared_ptr<FTPClient> client() const
    {
        return FTPClient::create(
            m_server.host(), m_server.port(), m_server.user(), m_server.password());
    }

    // Started while the fixture is constructed, before SetUp, which just checks the result.
    // GoogleTest sets the parameter before that, so GetParam() may be used here.
    FtpServerProcess m_server {GetParam()};
    QTemporaryDir m_local;
};

TEST_P(RealServerFolders, DownloadsATreeByteForByte)
{
    ASSERT_TRUE(makeFixtureTree(m_server.rootPath()));
    FolderModels models(client());
    RemoteEntry site {u"site"_s, RemoteEntry::Kind::directory};
    // The entry is named relative to the server folder "/", and "site" is made again under the
    // local folder.
    const QUuid id = models.folders.download(u"/"_s, {site}, m_local.path());
    const TransferBatch &batch = models.waitFor(id);

    EXPECT_EQ(batch.state, TransferBatch::State::completed)
        << batch.error.value_or(QString()).toStdString();
    // One comparison covers names, bytes, empty folders and the absence of anything extra.
    EXPECT_EQ(snapshotOf(m_local.path()), withoutLinks(snapshotOf(m_server.rootPath())));
    // LIST names a link with its target, MLSD (pyftpdlib) by its own name.
    EXPECT_EQ(leftPaths(batch.skipped),
        QStringList({GetParam() == FtpServerProcess::Kind::pyftpdlib
                ? u"site/link to index"_s
                : u"site/link to index -> index.html"_s}));
    EXPECT_TRUE(batch.refused.isEmpty());
    EXPECT_EQ(batch.filesTotal(), 6);
    EXPECT_EQ(batch.filesCompleted, 6);
    // Counts "site" itself, the two empty folders and the six others: "Fotos Sommer", its
    // subfolder, and "deep" with a, b and c below it.
    EXPECT_EQ(batch.folderCount, 9);
    EXPECT_EQ(batch.bytesDone, batch.plannedBytes);
    // One term for each file, with 3 * 1024 * 1024 + 17 for big.bin, which makes 3146464 bytes.
    // The link adds nothing.
    EXPECT_EQ(batch.plannedBytes, 6 + 4 + 700 + 5 + 3 * 1024 * 1024 + 17 + 4);
}

TEST_P(RealServerFolders, UploadsTreesAndFilesTogetherMakingEveryFolder)
{
    ASSERT_TRUE(makeFixtureTree(m_local.path()));
    ASSERT_TRUE(writeFile(m_local.filePath(u"loose file.txt"_s), "loose"));
    FolderModels models(client());
    // A folder and a single file in one batch: both must land directly in "/", the folder under
    // its own name.
    const QUuid id = models.folders.upload(
        {m_local.filePath(u"site"_s), m_local.filePath(u"loose file.txt"_s)}, u"/"_s);
    const TransferBatch &batch = models.waitFor(id);

    EXPECT_EQ(batch.state, TransferBatch::State::completed)
        << batch.error.value_or(QString()).toStdString();
    EXPECT_EQ(snapshotOf(m_server.rootPath()), withoutLinks(snapshotOf(m_local.path())));
    // The link is found on the local disk, so its name is the same for both servers, unlike in the
    // download.
    EXPECT_EQ(leftPaths(batch.skipped), QStringList({u"site/link to index"_s}));
    // The six files of the fixture and the loose one.
    EXPECT_EQ(batch.filesCompleted, 7);
}

TEST_P(RealServerFolders, UploadIntoAnExistingTreeReusesItsFolders)
{
    // "site" and "site/old" are on the server already while "site/new" is not, so the batch must
    // both make a folder and accept ones that exist.
    ASSERT_TRUE(writeFile(m_local.filePath(u"site/new/n.txt"_s), "n"));
    ASSERT_TRUE(writeFile(m_local.filePath(u"site/old/o.txt"_s), "o"));
    ASSERT_TRUE(writeFile(QDir(m_server.rootPath()).filePath(u"site/old/kept.txt"_s), "kept"));
    FolderModels models(client());
    const QUuid id = models.folders.upload({m_local.filePath(u"site"_s)}, u"/"_s);
    const TransferBatch &batch = models.waitFor(id);

    EXPECT_EQ(batch.state, TransferBatch::State::completed)
        << batch.error.value_or(QString()).toStdString();
    // kept.txt is not part of the upload. Its survival shows that an existing folder is added to,
    // not replaced.
    EXPECT_EQ(snapshotOf(m_server.rootPath()),
        Snapshot({{u"site"_s, "<folder>"}, {u"site/new"_s, "<folder>"}, {u"site/new/n.txt"_s, "n"},
            {u"site/old"_s, "<folder>"}, {u"site/old/kept.txt"_s, "kept"},
            {u"site/old/o.txt"_s, "o"}}));
}

TEST_P(RealServerFolders, ASynchronisationReplacesAndDeletesOnTheServerOnlyWhatItWasGiven)
{
    const QDir server(m_server.rootPath());
    ASSERT_TRUE(writeFile(m_local.filePath(u"changed.txt"_s), "changed here"));
    ASSERT_TRUE(writeFile(m_local.filePath(u"new/n.txt"_s), "n"));
    // Both sides have this file with different contents, and the request leaves it out. A batch
    // that compared the folders by itself would replace it.
    ASSERT_TRUE(writeFile(m_local.filePath(u"same.txt"_s), "same here"));
    ASSERT_TRUE(writeFile(server.filePath(u"site/changed.txt"_s), "old"));
    ASSERT_TRUE(writeFile(server.filePath(u"site/same.txt"_s), "same there"));
    ASSERT_TRUE(writeFile(server.filePath(u"site/gone/g.txt"_s), "g"));
    // On the server alone and not named in the request either: being absent here is no reason to
    // delete it.
    ASSERT_TRUE(writeFile(server.filePath(u"site/kept.txt"_s), "kept"));
    FolderModels models(client());
    SynchronizationRequest request;
    request.direction = Transfer::Direction::upload;
    request.localFolder = m_local.path();
    request.remoteFolder = u"/site"_s;
    // The folder has to be named here, since new/n.txt goes into it.
    request.foldersToMake = {u"new"_s};
    // The number is the size in bytes: "changed here" has 12, "n" has 1.
    request.files = {{u"changed.txt"_s, 12}, {u"new/n.txt"_s, 1}};
    // The flag marks a folder. The file comes before the folder that holds it, because a server
    // refuses to remove a folder that is not empty.
    request.deletions = {{u"gone/g.txt"_s, false}, {u"gone"_s, true}};
    const QUuid id = models.folders.synchronize(request, u"Synchronize site"_s);
    const TransferBatch &batch = models.waitFor(id);

    EXPECT_EQ(batch.state, TransferBatch::State::completed)
        << batch.error.value_or(QString()).toStdString();
    EXPECT_TRUE(batch.synchronizes);
    // The file g.txt and the folder "gone" count one each.
    EXPECT_EQ(batch.deleted, 2);
    // vsftpd cannot set a file's time: the batch counts each file sent without its time.
    EXPECT_EQ(batch.timesNotKept, GetParam() == FtpServerProcess::Kind::vsftpd ? 2 : 0);
    // Paths are relative to "site" here, so they can be read against the request line by line.
    EXPECT_EQ(snapshotOf(server.filePath(u"site"_s)),
        Snapshot({{u"changed.txt"_s, "changed here"}, {u"kept.txt"_s, "kept"},
            {u"new"_s, "<folder>"}, {u"new/n.txt"_s, "n"}, {u"same.txt"_s, "same there"}}))
        << "only what the request names is replaced or deleted";
}

TEST_P(RealServerFolders, ASynchronisedDownloadRefusesAFolderBlockedHereAndNeverDeletesThroughALink)
{
    const QDir local(m_local.path());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(writeFile(QDir(m_server.rootPath()).filePath(u"site/blocked/a.txt"_s), "a"));
    ASSERT_TRUE(writeFile(QDir(m_server.rootPath()).filePath(u"site/free/b.txt"_s), "b"));
    // A plain file has the name of a folder that the request wants made, and it must neither be
    // replaced nor removed.
    ASSERT_TRUE(writeFile(local.filePath(u"blocked"_s), "a file where the folder goes"));
    ASSERT_TRUE(writeFile(elsewhere.filePath(u"x.txt"_s), "outside"));
    // "linked" leads out of the local folder, so deleting "linked/x.txt" by its path would remove
    // the file in the other folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), local.filePath(u"linked"_s)));
    ASSERT_TRUE(writeFile(local.filePath(u"gone.txt"_s), "gone"));
    FolderModels models(client());
    SynchronizationRequest request;
    request.direction = Transfer::Direction::download;
    request.localFolder = m_local.path();
    request.remoteFolder = u"/site"_s;
    request.foldersToMake = {u"blocked"_s, u"free"_s};
    request.files = {{u"blocked/a.txt"_s, 1}, {u"free/b.txt"_s, 1}};
    // The folder compared was replaced by a link since: what it points to stays.
    request.deletions = {{u"linked/x.txt"_s, false}, {u"gone.txt"_s, false}};
    const QUuid id = models.folders.synchronize(request, u"Synchronize site"_s);
    const TransferBatch &batch = models.waitFor(id);

    // The failure comes from the deletion, as the error text shows. The refusals are reported
    // beside it in a list of their own.
    EXPECT_EQ(batch.state, TransferBatch::State::failed);
    EXPECT_TRUE(batch.error.value_or(QString()).startsWith(u"Could not delete “linked/x.txt”"_s))
        << batch.error.value_or(QString()).toStdString();
    // One blocked folder gives two refusals: the folder itself by its relative path, and the file
    // meant for it by its path on the server.
    ASSERT_EQ(batch.refused.size(), 2);
    EXPECT_EQ(batch.refused.first().path, u"blocked"_s);
    EXPECT_EQ(batch.refused.last().path, u"/site/blocked/a.txt"_s);
    EXPECT_EQ(readFile(elsewhere.filePath(u"x.txt"_s)), "outside");
    EXPECT_EQ(readFile(local.filePath(u"gone.txt"_s)), "gone") << "deleting stopped at the failure";
    // The other folder and its file still arrive: neither the refusal nor the failed deletion
    // holds them back.
    EXPECT_EQ(readFile(local.filePath(u"free/b.txt"_s)), "b");
    EXPECT_EQ(readFile(local.filePath(u"blocked"_s)), "a file where the folder goes");
}

struct ConflictAnswer
{
    TransferBatch::ConflictAnswer answer;
    // When true, the answer settles the remaining files as well, so such a case needs a single
    // entry in its list.
    bool applyToRemaining;
};

// One way of answering and what must come of it. The expected contents are the same for uploads
// and downloads and for both servers.
struct ConflictCase
{
    // Becomes the end of the test's name, so letters and digits only.
    const char *name;
    /// Given in the order the batch asks.
    std::vector<ConflictAnswer> answers;
    /// What a.txt, long.txt and sub/b.txt hold afterwards.
    QByteArray a;
    QByteArray longFile;
    QByteArray b;
    // In the order replaced, skipped, resumed: {0, 1, 2} means that one file was skipped and two
    // were continued.
    TransferBatch::ConflictAnswers tally;
    /// The answer set beforehand for every file that exists; nothing is asked then.
    std::optional<TransferBatch::ConflictAnswer> preset = std::nullopt;
};

using Answer = TransferBatch::ConflictAnswer;

// The parameters are the server, the direction, where true means download, and the case.
class FolderConflicts
    : public testing::TestWithParam<std::tuple<FtpServerProcess::Kind, bool, ConflictCase>>
{
};

// Existing destination files are asked about in path order, one question for all of them or
// one each; resume keeps the existing bytes and continues after them, and only where the
// existing file is shorter. New files go through whatever the answers.
TEST_P(FolderConflicts, AnswersAsGiven)
{
    const auto &[kind, download, conflictCase] = GetParam();
    // clang-tidy's clang 14 cannot capture a structured binding in a lambda.
    const ConflictCase &c = conflictCase;
    FtpServerProcess server(kind);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    QTemporaryDir local;
    const QDir remote(server.rootPath());
    // Source and destination change places with the direction, so everything below is written once
    // for both.
    const QDir source(download ? remote.path() : local.path());
    const QDir destination(download ? local.path() : remote.path());
    ASSERT_TRUE(writeFile(source.filePath(u"site/a.txt"_s), "new a"));
    ASSERT_TRUE(writeFile(source.filePath(u"site/sub/b.txt"_s), "new b"));
    // The one file without a counterpart at the destination: it must arrive in every case, even
    // when all the others are skipped.
    ASSERT_TRUE(writeFile(source.filePath(u"site/c.txt"_s), "new c"));
    // One byte against the ten of "longer old": there is nothing left to continue with, so this
    // file cannot be resumed.
    ASSERT_TRUE(writeFile(source.filePath(u"site/long.txt"_s), "x"));
    // Three bytes against the five of "new a". Resuming keeps "OLD" and sends the source from
    // offset 3, which is " a", so the result is "OLD a".
    ASSERT_TRUE(writeFile(destination.filePath(u"site/a.txt"_s), "OLD"));
    ASSERT_TRUE(writeFile(destination.filePath(u"site/sub/b.txt"_s), "OLD"));
    ASSERT_TRUE(writeFile(destination.filePath(u"site/long.txt"_s), "longer old"));

    FolderModels models(
        FTPClient::create(server.host(), server.port(), server.user(), server.password()));
    // Set before the batch starts, since it decides whether there will be questions at all. An
    // empty value leaves the batch asking.
    models.folders.setExistingFilesAnswer(c.preset);
    const QUuid id = download ? models.folders.download(u"/"_s,
                         {RemoteEntry {u"site"_s, RemoteEntry::Kind::directory}}, local.path())
                              : models.folders.upload({local.filePath(u"site"_s)}, u"/"_s);
    QStringList asked;
    QList<bool> resumable;
    const TransferBatch &batch
        = models.waitFor(id, [&](FolderTransfers &folders, const QUuid &waiting) {
              // The first conflict in the list is the one being asked about. It is copied because
              // answering changes the list.
              const TransferBatch::Conflict conflict = folders.batch(waiting)->conflicts.first();
              asked.append(conflict.remotePath);
              resumable.append(conflict.canResume);
              // Resuming is tried on purpose where it is not possible. The model must ignore that
              // answer and leave the same question open, which then gets its planned answer below.
              if (!conflict.canResume) {
                  folders.resolveConflict(waiting, Answer::resume, false);
                  EXPECT_EQ(folders.batch(waiting)->conflicts.first(), conflict)
                      << "a file that cannot be continued was resumed";
              }
              // With more questions than planned answers the batch is cancelled. That ends the
              // wait, and the check for a completed state then fails.
              if (asked.size() > qsizetype(c.answers.size())) {
                  folders.cancel(waiting);
                  return;
              }
              // The path was added above, so the first question has a size of 1 and takes answer
              // 0.
              const ConflictAnswer &given = c.answers.at(asked.size() - 1);
              folders.resolveConflict(waiting, given.answer, given.applyToRemaining);
          });

    const QStringList allPaths {u"/site/a.txt"_s, u"/site/long.txt"_s, u"/site/sub/b.txt"_s};
    // The number of planned answers is the number of questions expected: one when it covers the
    // rest, three when given one by one, none with a preset.
    EXPECT_EQ(asked, allPaths.first(qsizetype(c.answers.size())));
    // The second file in path order, long.txt, is the one that cannot be continued.
    EXPECT_EQ(resumable, QList<bool>({true, false, true}).first(asked.size()));
    EXPECT_EQ(batch.state, TransferBatch::State::completed)
        << batch.error.value_or(QString()).toStdString();
    EXPECT_EQ(batch.conflictAnswers, c.tally);
    EXPECT_EQ(readFile(destination.filePath(u"site/a.txt"_s)), c.a);
    EXPECT_EQ(readFile(destination.filePath(u"site/long.txt"_s)), c.longFile);
    EXPECT_EQ(readFile(destination.filePath(u"site/sub/b.txt"_s)), c.b);
    EXPECT_EQ(readFile(destination.filePath(u"site/c.txt"_s)), "new c");
    // Files left alone under a resume answer count as skipped too: long.txt gives 1 in the resume
    // cases.
    EXPECT_EQ(batch.skipped.size(), c.tally.skipped);
}

// Two servers, two directions and seven cases make 28 tests. "OneByOne" shows the mix: a.txt is
// resumed to "OLD a", long.txt is replaced by "x" and b.txt stays "OLD", hence the tally {1, 1,
// 1}.
INSTANTIATE_TEST_SUITE_P(Cases, FolderConflicts,
    testing::Combine(
        testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
        testing::Bool(),
        testing::Values(ConflictCase {"ReplaceAll", {{Answer::replace, true}}, "new a", "x",
                            "new b", {3, 0, 0}},
            ConflictCase {"SkipAll", {{Answer::skip, true}}, "OLD", "longer old", "OLD", {0, 3, 0}},
            // The longer file cannot be continued and is kept as it is.
            ConflictCase {
                "ResumeAll", {{Answer::resume, true}}, "OLD a", "longer old", "OLD b", {0, 1, 2}},
            ConflictCase {"OneByOne",
                {{Answer::resume, false}, {Answer::replace, false}, {Answer::skip, false}}, "OLD a",
                "x", "OLD", {1, 1, 1}},
            ConflictCase {"PresetReplace", {}, "new a", "x", "new b", {3, 0, 0}, Answer::replace},
            ConflictCase {"PresetSkip", {}, "OLD", "longer old", "OLD", {0, 3, 0}, Answer::skip},
            ConflictCase {
                "PresetResume", {}, "OLD a", "longer old", "OLD b", {0, 1, 2}, Answer::resume})),
    [](const auto &info) {
        // Gives names such as "pyftpdlibDownloadReplaceAll". They must be unique, so all three
        // parameters take part.
        return std::string(std::get<0>(info.param) == FtpServerProcess::Kind::pyftpdlib
                       ? "pyftpdlib"
                       : "vsftpd")
            + (std::get<1>(info.param) ? "Download" : "Upload") + std::get<2>(info.param).name;
    });

struct RealRemovalCase
{
    const char *name;
    QList<RemoteEntry> entries;
    // What lies below the chosen entries, links included. The chosen entries themselves are
    // counted apart, as roots.
    qsizetype files;
    // Folders below the chosen ones, again without the chosen ones themselves.
    qsizetype folders;
    /// What is left of the server's root afterwards.
    Snapshot left;
};

class RealServerRemoval
    : public testing::TestWithParam<std::tuple<FtpServerProcess::Kind, RealRemovalCase>>
{
};

// The chosen entries go with everything below them, links by their own name: what a link
// points to stays, and so does everything not chosen.
TEST_P(RealServerRemoval, DeletesTheChosenEntriesAfterCountingThem)
{
    const auto &[kind, removalCase] = GetParam();
    FtpServerProcess server(kind);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QDir root(server.rootPath());
    ASSERT_TRUE(makeFixtureTree(root.path()));
    // Not chosen in either case, and the target of "top link": it must survive the deletion of
    // that link.
    ASSERT_TRUE(writeFile(root.filePath(u"stays.txt"_s), "stays"));
    ASSERT_TRUE(writeFile(root.filePath(u"loose file.txt"_s), "loose"));
    ASSERT_TRUE(root.mkpath(u"empty folder"_s));
    ASSERT_TRUE(QFile::link(u"stays.txt"_s, root.filePath(u"top link"_s)));

    FolderModels models(
        FTPClient::create(server.host(), server.port(), server.user(), server.password()));
    // This step just lists and counts. Deleting waits for confirmRemoval.
    const QUuid id = models.folders.prepareRemoval(u"/"_s, removalCase.entries);
    std::optional<TransferBatch> asked;
    const TransferBatch &batch
        = models.waitFor(id, [&](FolderTransfers &folders, const QUuid &waiting) {
              // Copied at the moment of the question, since these are the numbers the confirmation
              // rests on and the batch goes on changing afterwards.
              asked = *folders.batch(waiting);
              folders.confirmRemoval(waiting);
          });

    EXPECT_EQ(batch.state, TransferBatch::State::completed)
        << batch.error.value_or(QString()).toStdString();
    // Stays empty if the batch finished without asking, and reading it would then be undefined.
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->removalRoots, removalCase.entries.size());
    EXPECT_EQ(asked->removalFiles, removalCase.files);
    EXPECT_EQ(asked->removalFolders, removalCase.folders);
    // Each entry that was counted must also have been deleted: roots, files and folders together.
    EXPECT_EQ(batch.removed, asked->removalTotal());
    EXPECT_EQ(snapshotOf(root.path()), removalCase.left);
}

// Both cases expect 7 and 8. Below "site" are six files and a link, and eight of the fixture's
// nine folders, as "site" is a root. The extra entries of the second case are roots with nothing
// below them, so they change neither number.
INSTANTIATE_TEST_SUITE_P(Cases, RealServerRemoval,
    testing::Combine(
        testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
        testing::Values(RealRemovalCase {"OneFolder", {folderNamed(u"site"_s)}, 7, 8,
                            {{u"stays.txt"_s, "stays"}, {u"top link"_s, "<link>"},
                                {u"loose file.txt"_s, "loose"}, {u"empty folder"_s, "<folder>"}}},
            RealRemovalCase {"FoldersFileAndLink",
                {folderNamed(u"site"_s), fileNamed(u"loose file.txt"_s),
                    folderNamed(u"empty folder"_s), linkNamed(u"top link -> stays.txt"_s)},
                7, 8, {{u"stays.txt"_s, "stays"}}})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param) == FtpServerProcess::Kind::pyftpdlib
                       ? "pyftpdlib"
                       : "vsftpd")
            + std::get<1>(info.param).name;
    });

// A server whose MLSD describes a link to a folder as the folder: deleting a folder that
// holds such a link, or the link as the window showed it, deletes the link alone.
TEST(LinkHidingServer, RemovalDeletesLinksAndNothingTheyPointTo)
{
    FtpServerProcess server(FtpServerProcess::Kind::stockPyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QDir root(server.rootPath());
    ASSERT_TRUE(writeFile(root.filePath(u"target/kept.txt"_s), "kept"));
    ASSERT_TRUE(writeFile(root.filePath(u"target/deeper/also kept.txt"_s), "also"));
    ASSERT_TRUE(writeFile(root.filePath(u"chosen/own.txt"_s), "own"));
    // The target is relative to the link's own folder, so "../target" from "chosen" is the
    // "target" folder beside it.
    ASSERT_TRUE(QFile::link(u"../target"_s, root.filePath(u"chosen/inner link"_s)));
    ASSERT_TRUE(QFile::link(u"target"_s, root.filePath(u"alias"_s)));
    const std::shared_ptr<FTPClient> client
        = FTPClient::create(server.host(), server.port(), server.user(), server.password());
    QFuture<QList<RemoteEntry>> listing = client->list(true);
    listing.waitForFinished();
    const QList<RemoteEntry> shown = listing.result();
    // The iterator points into the list above, which must live as long as it is used.
    const auto alias = std::find_if(shown.cbegin(), shown.cend(),
        [](const RemoteEntry &entry) { return entry.name == u"alias"_s; });
    ASSERT_NE(alias, shown.cend());
    ASSERT_FALSE(alias->isSymbolicLink) << "the server must hide the link for the test to hold";
    // The entry looks like an ordinary folder. Removal that trusted it would go into "target" and
    // delete what is there.
    ASSERT_EQ(alias->kind, RemoteEntry::Kind::directory);

    FolderModels models(client);
    // The listed entry is passed on unchanged, as a window would do, next to a folder that hides a
    // link inside.
    const QUuid id = models.folders.prepareRemoval(u"/"_s, {folderNamed(u"chosen"_s), *alias});
    std::optional<TransferBatch> asked;
    const TransferBatch &batch
        = models.waitFor(id, [&](FolderTransfers &folders, const QUuid &waiting) {
              asked = *folders.batch(waiting);
              folders.confirmRemoval(waiting);
          });

    EXPECT_EQ(batch.state, TransferBatch::State::completed)
        << batch.error.value_or(QString()).toStdString();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->removalFiles, 2) << "own.txt and the inner link";
    // The inner link counts as a file although the server calls it a folder, and nothing below it
    // is counted.
    EXPECT_EQ(asked->removalFolders, 0);
    // "chosen" and "alias" are gone, while "target" still has everything, down to its subfolder.
    EXPECT_EQ(snapshotOf(root.path()),
        Snapshot({{u"target"_s, "<folder>"}, {u"target/kept.txt"_s, "kept"},
            {u"target/deeper"_s, "<folder>"}, {u"target/deeper/also kept.txt"_s, "also"}}));
}

// The parameter also decides expectations inside the tests, such as how a skipped link is named or
// how many file times are lost.
INSTANTIATE_TEST_SUITE_P(Servers, RealServerFolders,
    testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
    [](const auto &info) {
        return info.param == FtpServerProcess::Kind::pyftpdlib ? "pyftpdlib" : "vsftpd";
    });

// --- Against a hostile scripted server -----------------------------------------------------

TEST(HostileServer, NothingLandsOutsideTheChosenFolder)
{
    // Holds "chosen" and "outside" side by side, so "../../outside/target.txt" seen from
    // chosen/site would hit the file that must stay untouched.
    QTemporaryDir place;
    const QDir dir(place.path());
    const QString chosen = dir.filePath(u"chosen"_s);
    const QString outside = dir.filePath(u"outside"_s);
    ASSERT_TRUE(writeFile(outside + u"/target.txt"_s, "untouched"));
    // Links already inside the chosen folder, where the server's tree wants a folder and a file.
    ASSERT_TRUE(QDir().mkpath(chosen + u"/site"_s));
    ASSERT_TRUE(QFile::link(outside, chosen + u"/site/trap"_s));
    ASSERT_TRUE(QFile::link(outside + u"/target.txt"_s, chosen + u"/site/index.html"_s));

    ScriptedTree served;
    // The listing mixes one good folder, names with slashes, a link, a ".." entry, and two
    // ordinary names that meet the links made above.
    served.listings["/site"] = unixLine('d', "..") + unixLine('-', "../x", 3)
        + unixLine('-', "../../outside/target.txt", 3) + unixLine('-', "a/b", 3)
        + unixLine('d', "../up") + unixLine('l', "loop -> .") + unixLine('-', "index.html", 4)
        + unixLine('d', "trap") + unixLine('d', "ok");
    // To the server "trap" is a normal folder. Here it is a link, so writing trap/target.txt would
    // change the file outside.
    served.listings["/site/trap"] = unixLine('-', "target.txt", 4);
    served.listings["/site/ok"] = unixLine('-', "fine.txt", 4) + unixLine('d', "..");
    // The bad entries have contents as well. If the client asked for them it would get them, and
    // the snapshots would show "evil" or "bad".
    served.files["/site/index.html"] = "evil";
    served.files["/site/trap/target.txt"] = "evil";
    served.files["/site/ok/fine.txt"] = "fine";
    served.files["/site/../x"] = "bad";
    served.files["/site/a/b"] = "bad";
    // The script holds served by reference, so served has to be declared before the peer and
    // outlive it.
    ScriptedFtpPeer peer(
        [&served](ScriptedFtpConnection &connection) { serveScriptedTree(connection, served); });

    FolderModels models(clientOf(peer));
    const QUuid id = models.folders.download(
        u"/"_s, {RemoteEntry {u"site"_s, RemoteEntry::Kind::directory}}, chosen);
    const TransferBatch &batch = models.waitFor(id);

    // Refused entries do not fail a download; the rest is fetched and the refusals are reported.
    EXPECT_EQ(batch.state, TransferBatch::State::completed)
        << batch.error.value_or(QString()).toStdString();
    EXPECT_EQ(snapshotOf(outside), Snapshot({{u"target.txt"_s, "untouched"}}));
    // The two links must still be links: the batch may neither write through them nor put its own
    // files in their place.
    EXPECT_EQ(snapshotOf(place.path()),
        Snapshot({{u"chosen"_s, "<folder>"}, {u"chosen/site"_s, "<folder>"},
            {u"chosen/site/trap"_s, "<link>"}, {u"chosen/site/index.html"_s, "<link>"},
            {u"chosen/site/ok"_s, "<folder>"}, {u"chosen/site/ok/fine.txt"_s, "fine"},
            {u"outside"_s, "<folder>"}, {u"outside/target.txt"_s, "untouched"}}));
    // Seven refusals: two where a local link is in the way, four names with a slash, and the file
    // below the refused "trap". The bare ".." entries appear in neither list.
    EXPECT_EQ(leftPaths(batch.refused),
        QStringList({u"site/trap"_s, u"site/index.html"_s, u"site/../x"_s,
            u"site/../../outside/target.txt"_s, u"site/a/b"_s, u"site/../up"_s,
            u"site/trap/target.txt"_s}));
    for (const TransferBatch::LeftItem &item : batch.refused)
        EXPECT_FALSE(item.reason.isEmpty()) << item.path.toStdString();
    EXPECT_EQ(leftPaths(batch.skipped), QStringList({u"site/loop -> ."_s}));
    // Refused and skipped files are not part of the total, which leaves fine.txt.
    EXPECT_EQ(batch.filesTotal(), 1);
    // No command ever named a refused entry; only the one good file was fetched.
    QList<QByteArray> fetched;
    for (int connection = 0; connection < peer.connectionCount(); ++connection)
        for (const QByteArray &command : peer.commands(connection)) {
            EXPECT_FALSE(command.contains("..") || command.contains("a/b"))
                << command.toStdString();
            if (command.startsWith("RETR"))
                fetched.append(command);
        }
    EXPECT_EQ(fetched, QList<QByteArray>({"RETR /site/ok/fine.txt"}));
}

// A set of chosen entries and the point at which their removal must stop. The served tree is the
// same for each case.
struct StoppedRemovalCase
{
    const char *name;
    QList<RemoteEntry> entries;
    // Deletions the server accepted before the one it refused.
    qsizetype removed;
    const char *error;
    // The refused command is the last one here, since it was sent too.
    QList<QByteArray> sent;
};

class StoppedRemoval : public testing::TestWithParam<StoppedRemovalCase>
{
};

// A deletion stops at the first refusal and says how much is left; nothing after it is sent.
TEST_P(StoppedRemoval, StopsAtTheFirstFailure)
{
    const StoppedRemovalCase &c = GetParam();
    ScriptedTree served;
    // Two files and an empty folder surround "site", so the second case has entries both before
    // and after the failure.
    served.listings["/"] = unixLine('-', "first.txt") + unixLine('d', "site")
        + unixLine('d', "empty") + unixLine('-', "last.txt");
    // With the two files in "sub" this makes five files, the link included, and one folder below
    // "site".
    served.listings["/site"] = unixLine('-', "one.txt") + unixLine('d', "sub")
        + unixLine('-', "two.txt") + unixLine('l', "link -> one.txt");
    served.listings["/site/sub"] = unixLine('-', "inner.txt") + unixLine('-', "locked.txt");
    served.listings["/empty"] = {};
    // One path is refused and the other deletions get a 250, so the batch can stop for no other
    // reason.
    served.otherCommand = [](const QByteArray &command) -> QByteArray {
        return command == "DELE /site/sub/locked.txt" ? "550 Permission denied" : "250 Done";
    };
    ScriptedFtpPeer peer(
        [&served](ScriptedFtpConnection &connection) { serveScriptedTree(connection, served); });
    FolderModels models(clientOf(peer));
    const QUuid id = models.folders.prepareRemoval(u"/"_s, c.entries);
    const TransferBatch &batch = models.waitFor(id,
        [](FolderTransfers &folders, const QUuid &waiting) { folders.confirmRemoval(waiting); });

    EXPECT_EQ(batch.state, TransferBatch::State::failed);
    EXPECT_EQ(batch.removalRoots, c.entries.size());
    // The same in both cases: the further entries of the second case are roots, and "empty" has
    // nothing below it.
    EXPECT_EQ(batch.removalFiles, 5);
    EXPECT_EQ(batch.removalFolders, 1);
    EXPECT_EQ(batch.removed, c.removed);
    // The rest is roots, files and folders less what was removed: 1 + 5 + 1 - 1 = 6 for the one
    // folder, and 4 + 5 + 1 - 2 = 8 for the four entries.
    EXPECT_EQ(batch.error.value_or(QString()), QString::fromUtf8(c.error));
    // The contents of "sub" go before the files beside it, so one.txt does not appear although the
    // server lists it first.
    EXPECT_EQ(deletions(peer), c.sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppedRemoval,
    testing::Values(
        StoppedRemovalCase {"OneFolder", {folderNamed(u"site"_s)}, 1,
            "Could not delete “/site/sub/locked.txt”: Server error: 550 Permission denied "
            "6 entries are left.",
            {"DELE /site/sub/inner.txt", "DELE /site/sub/locked.txt"}},
        StoppedRemovalCase {"SeveralEntries",
            {fileNamed(u"first.txt"_s), folderNamed(u"site"_s), folderNamed(u"empty"_s),
                fileNamed(u"last.txt"_s)},
            2,
            "Could not delete “/site/sub/locked.txt”: Server error: 550 Permission denied "
            "8 entries are left.",
            {"DELE /first.txt", "DELE /site/sub/inner.txt", "DELE /site/sub/locked.txt"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Puts the unusable name either into the listing of "site" or among the chosen entries themselves.
struct RefusedRemovalCase
{
    const char *name;
    // Just the listing of "site" varies; the root and "fine" are the same in each case.
    QByteArray siteListing;
    QList<RemoteEntry> entries;
    // Names from a listing are reported with the folder in front, as "site/a/b"; chosen entries
    // are reported as they were given.
    QStringList refused;
    const char *error;
};

class RefusedRemoval : public testing::TestWithParam<RefusedRemovalCase>
{
};

// One unusable name anywhere in the chosen trees, or among the chosen entries, and nothing
// at all is deleted, not even what comes before it.
TEST_P(RefusedRemoval, DeletesNothing)
{
    const RefusedRemovalCase &c = GetParam();
    ScriptedTree served;
    served.listings["/"] = unixLine('-', "top.txt") + unixLine('d', "fine") + unixLine('d', "site");
    served.listings["/fine"] = unixLine('-', "one.txt");
    served.listings["/site"] = c.siteListing;
    // Agrees to any deletion, so a command sent by mistake would succeed and show up in the peer's
    // list.
    served.otherCommand = [](const QByteArray &) -> QByteArray { return "250 Done"; };
    ScriptedFtpPeer peer(
        [&served](ScriptedFtpConnection &connection) { serveScriptedTree(connection, served); });
    FolderModels models(clientOf(peer));
    const QUuid id = models.folders.prepareRemoval(u"/"_s, c.entries);
    // No answer is passed, so waitFor reports a failure if the batch asks. With an unusable name
    // it must end before the confirmation.
    const TransferBatch &batch = models.waitFor(id);

    EXPECT_EQ(batch.state, TransferBatch::State::failed);
    EXPECT_EQ(leftPaths(batch.refused), c.refused);
    // A single refusal is explained by its own reason. Two or more are summed up by their number.
    EXPECT_EQ(batch.error.value_or(QString()), QString::fromUtf8(c.error));
    EXPECT_EQ(deletions(peer), QList<QByteArray>());
}

// In "InTheLastTree" the usable entries come first: top.txt and "fine" must stay although the bad
// names turn up after them. In "AmongTheChosen" the tree itself is fine and two of the chosen
// names are not.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedRemoval,
    testing::Values(
        RefusedRemovalCase {"InTheTree",
            unixLine('-', "one.txt") + unixLine('-', "../../etc/passwd"), {folderNamed(u"site"_s)},
            {u"site/../../etc/passwd"_s},
            "The server listed a name with “/” in it; it was not used. Nothing was deleted."},
        RefusedRemovalCase {"InTheLastTree", unixLine('-', "a/b") + unixLine('l', "../up -> /etc"),
            {fileNamed(u"top.txt"_s), folderNamed(u"fine"_s), folderNamed(u"site"_s)},
            {u"site/a/b"_s, u"site/../up -> /etc"_s},
            "2 names cannot be used safely; nothing was deleted."},
        RefusedRemovalCase {"AmongTheChosen", unixLine('-', "one.txt"),
            {folderNamed(u"site"_s), fileNamed(u".."_s), linkNamed(u"x/y -> z"_s)},
            {u".."_s, u"x/y -> z"_s}, "2 names cannot be used safely; nothing was deleted."}),
    [](const auto &info) { return std::string(info.param.name); });

// The entry limit holds for all the chosen trees together, not for each on its own.
TEST(ScriptedRemovalPlan, TheEntryLimitCoversEveryChosenTree)
{
    ScriptedTree served;
    served.listings["/"] = unixLine('d', "a") + unixLine('d', "b");
    served.listings["/a"] = unixLine('-', "1") + unixLine('-', "2");
    served.listings["/b"] = unixLine('-', "3") + unixLine('-', "4");
    ScriptedFtpPeer peer(
        [&served](ScriptedFtpConnection &connection) { serveScriptedTree(connection, served); });
    const std::shared_ptr<FTPClient> client = clientOf(peer);
    const QList<RemoteEntry> both {folderNamed(u"a"_s), folderNamed(u"b"_s)};
    // Each folder has two entries, four together. A limit of 4 lets them pass and gives six steps,
    // the four files and the two folders. A limit of 3 would admit either folder alone but not
    // both, and leaves no steps at all. The chosen folders do not count towards the limit.
    const struct
    {
        qsizetype maximumEntries;
        qsizetype steps;
        const char *error;
    } cases[] = {{4, 6, ""}, {3, 0, "The selection holds more than 3 entries"}};
    for (const auto &c : cases) {
        // The planning function is called directly, without the models, so the limit can be set
        // low enough for a tree this small.
        const RemovalPlan plan
            = planRemoval(*client, u"/"_s, both, TreeLimits {64, c.maximumEntries});
        EXPECT_EQ(plan.steps.size(), c.steps) << c.maximumEntries;
        // A plan that worked has no error, which value_or turns into the empty text of the first
        // case.
        EXPECT_EQ(plan.error.value_or(QString()), QString::fromUtf8(c.error)) << c.maximumEntries;
    }
}

// Downloads and uploads count the entries of all their folders against one limit too.
TEST(FolderPlans, TheEntryLimitCoversEveryChosenFolderBothWays)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    QTemporaryDir local;
    const QDir remote(server.rootPath());
    // The same two folders with two files each go to the server and, below "up", to the local
    // side, so one limit can be tried in both directions.
    for (const char *path : {"a/1", "a/2", "b/3", "b/4"}) {
        ASSERT_TRUE(writeFile(remote.filePath(QString::fromLatin1(path)), "r"));
        ASSERT_TRUE(writeFile(local.filePath(u"up/"_s + QString::fromLatin1(path)), "l"));
    }
    const std::shared_ptr<FTPClient> client
        = FTPClient::create(server.host(), server.port(), server.user(), server.password());
    // Stays false, so neither plan is cut short by a request to stop.
    const std::atomic<bool> stop = false;
    const QList<RemoteEntry> both {RemoteEntry {u"a"_s, RemoteEntry::Kind::directory},
        RemoteEntry {u"b"_s, RemoteEntry::Kind::directory}};
    for (const auto &[maximum, error] : {std::pair<qsizetype, const char *> {4, ""},
             std::pair<qsizetype, const char *> {3, "The selection holds more than 3 entries"}}) {
        SCOPED_TRACE(maximum);
        const TreeLimits limits {64, maximum};
        // A new folder for each round, so the destination starts out empty.
        QTemporaryDir into;
        // The callback's files are ignored; the error alone is compared.
        const BatchPlan download = planDownload(
            *client, u"/"_s, both, into.path(), stop, [](const QList<PlannedFile> &) {}, limits);
        EXPECT_EQ(download.error.value_or(QString()), QString::fromUtf8(error));
        const BatchPlan upload = planUpload(
            *client, {local.filePath(u"up/a"_s), local.filePath(u"up/b"_s)}, u"/"_s, stop,
            [](const QList<PlannedFile> &) {}, limits);
        EXPECT_EQ(upload.error.value_or(QString()), QString::fromUtf8(error));
    }
}

} // namespace

namespace {

// A file the server refuses fails its batch; once the server gives it, retrying the batch
// fetches only that file and the batch counts it as done, not twice.
TEST(ScriptedServer, ARetriedBatchFetchesItsFailedFileAndCompletes)
{
    // Shared between the test and the peer's script, and atomic because it is switched while the
    // peer is still serving.
    auto refusing = std::make_shared<std::atomic<bool>>(true);
    ScriptedTree served;
    served.listings["/site"] = unixLine('-', "a.txt", 1) + unixLine('-', "b.txt", 1);
    served.files["/site/a.txt"] = "a";
    served.files["/site/b.txt"] = "b";
    // Refuses just the fetching of b.txt. Listings and a.txt still work, so the batch ends half
    // done.
    served.refuses = [refusing](const QByteArray &command) {
        return *refusing && command == "RETR /site/b.txt";
    };
    ScriptedFtpPeer peer(
        [&served](ScriptedFtpConnection &connection) { serveScriptedTree(connection, served); });
    QTemporaryDir local;
    FolderModels models(clientOf(peer));
    const QUuid id = models.folders.download(
        u"/"_s, {RemoteEntry {u"site"_s, RemoteEntry::Kind::directory}}, local.path());
    // These checks must come before the retry, which changes the same batch.
    const TransferBatch &failed = models.waitFor(id);
    EXPECT_EQ(failed.state, TransferBatch::State::failed);
    EXPECT_EQ(failed.error.value_or(QString()), u"1 of 2 files failed"_s);
    EXPECT_EQ(failed.filesCompleted, 1);
    EXPECT_EQ(failed.filesFailed, 1);

    *refusing = false;
    // The id stays the same. The batch must have left its finished state when this returns, or the
    // next waitFor would hand back the old result at once.
    models.folders.retry(id);
    const TransferBatch &retried = models.waitFor(id);
    EXPECT_EQ(retried.state, TransferBatch::State::completed)
        << retried.error.value_or(QString()).toStdString();
    // One file from the first run and one from the retry. Counting a.txt again would give 3.
    EXPECT_EQ(retried.filesCompleted, 2);
    EXPECT_EQ(retried.filesFailed, 0);
    // One byte for each file, with a.txt's byte from the first run counted once.
    EXPECT_EQ(retried.bytesDone, 2);
    EXPECT_EQ(snapshotOf(local.path()),
        Snapshot({{u"site"_s, "<folder>"}, {u"site/a.txt"_s, "a"}, {u"site/b.txt"_s, "b"}}));
}

// Cancelled while it waits for its answer, a batch sends nothing more: no file is fetched,
// nothing is deleted.
TEST(ScriptedServer, ABatchCancelledAtItsQuestionSendsNothingMore)
{
    ScriptedTree served;
    served.listings["/"] = unixLine('d', "site");
    served.listings["/site"] = unixLine('-', "a.txt", 1);
    served.files["/site/a.txt"] = "new";
    // Deletions would be accepted, so what keeps them from happening is the cancelling, not the
    // server.
    served.otherCommand = [](const QByteArray &) -> QByteArray { return "250 Done"; };
    ScriptedFtpPeer peer(
        [&served](ScriptedFtpConnection &connection) { serveScriptedTree(connection, served); });
    QTemporaryDir local;
    // A file of this name is already here, which gives the download its question to wait at.
    ASSERT_TRUE(writeFile(local.filePath(u"site/a.txt"_s), "old"));
    FolderModels models(clientOf(peer));
    // Serves for both kinds of question, the conflict of the download and the confirmation of the
    // removal.
    const auto cancel
        = [](FolderTransfers &folders, const QUuid &waiting) { folders.cancel(waiting); };
    // One after the other: the scripted server serves one connection at a time.
    const QUuid download = models.folders.download(
        u"/"_s, {RemoteEntry {u"site"_s, RemoteEntry::Kind::directory}}, local.path());
    EXPECT_EQ(models.waitFor(download, cancel).state, TransferBatch::State::cancelled);
    const QUuid removal = models.folders.prepareRemoval(u"/"_s, {folderNamed(u"site"_s)});
    EXPECT_EQ(models.waitFor(removal, cancel).state, TransferBatch::State::cancelled);
    EXPECT_EQ(readFile(local.filePath(u"site/a.txt"_s)), "old");
    // The download was cancelled before any of its files reached the transfer model.
    EXPECT_EQ(models.transfers.count(), 0);
    // One connection for each batch. Once both have ended, the command lists checked below are
    // complete.
    ASSERT_TRUE(peer.waitForHandled(2));
    for (int connection = 0; connection < peer.connectionCount(); ++connection)
        for (const QByteArray &command : peer.commands(connection))
            EXPECT_FALSE(command.startsWith("RETR") || command.startsWith("DELE")
                || command.startsWith("RMD"))
                << command.toStdString();
}

} // namespace
