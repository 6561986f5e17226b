// Whole folders in the window: a dropped folder, the question about existing files, Shift+Return
// on a folder, and the rows of the batches.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "common/bytecountformatter.h"
#include "folders/foldertransfers.h"
#include "session/remoteentrylistmodel.h"
#include "session/sessionmanager.h"
#include "support/ftpserverprocess.h"
#include "support/testfiles.h"
#include "ui/transfers/batchfilesdialog.h"
#include "ui/browser/filelist.h"
#include "ui/transfers/folderbatchesview.h"
#include "ui/transfers/folderbatchrow.h"
#include "ui/browser/remotepane.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

// Connects straight to the server, so transfers run unhindered and the tests wait for outcomes.
// The site is a member because a test logs in a second time with it.
class FolderBatchesViewTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        // pub holds one file and one empty folder, so a download must also create a folder that no
        // file would bring along.
        ASSERT_TRUE(writeFile(m_server.rootPath() + u"/pub/inner.txt"_s, "inner"));
        ASSERT_TRUE(QDir().mkpath(m_server.rootPath() + u"/pub/empty"_s));
        m_site.name = u"Test server"_s;
        m_site.host = m_server.host();
        m_site.port = m_server.port();
        m_site.username = m_server.user();
        m_site.security = ConnectionSecurity::plain;
        m_pane = new RemotePane(environment(), &m_window);
        m_window.resize(800, 600);
        m_pane->resize(800, 600);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_session.connect(m_site, m_server.password());
        ASSERT_TRUE(eventually([&] {
            return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
        }));
    }

    FolderBatchesView *batches() const { return m_pane->folderBatches(); }

    // Waits for the newest batch to finish, whatever its outcome; callers check the state
    // themselves. It must be called after the new batch has been added, since an earlier finished
    // one would end the wait at once. The result refers into the list of batches, so read it
    // before that list changes.
    const TransferBatch &waitForLastBatch()
    {
        EXPECT_TRUE(eventually([&] {
            return !m_folderTransfers.batches().isEmpty()
                && m_folderTransfers.batches().last().isFinished();
        }));
        return m_folderTransfers.batches().last();
    }

    // Answered boxes may linger as children of the window, so hidden ones are passed over. Null
    // means that no such question is open yet, which lets callers poll with it.
    QMessageBox *question(const char *name) const
    {
        for (auto *box : m_window.findChildren<QMessageBox *>(QString::fromLatin1(name)))
            if (box->isVisible())
                return box;
        return nullptr;
    }

    // Null is a usable answer: tests compare with it to show that a choice such as Resume is not
    // offered.
    QPushButton *button(QMessageBox *box, const QString &text) const
    {
        for (QAbstractButton *candidate : box->buttons())
            if (candidate->text() == text)
                return qobject_cast<QPushButton *>(candidate);
        return nullptr;
    }

    // Looks in the session's listing, not on the server's disk, so it turns true once the window's
    // data has caught up.
    bool listed(const QString &name) const
    {
        for (const RemoteEntry &entry : m_session.entries())
            if (entry.name == name)
                return true;
        return false;
    }

    FtpServerProcess m_server {FtpServerProcess::Kind::pyftpdlib};
    Site m_site;
    QWidget m_window;
    RemotePane *m_pane = nullptr;
};

// Drops the same folder twice: first onto a server without it, then with both files already there,
// with a disconnect in between. What the second batch shows depends on the files left by the
// first.
TEST_F(FolderBatchesViewTest, ADroppedFolderIsUploadedWholeAndAskedAboutOnceWhenItExists)
{
    QTemporaryDir local;
    ASSERT_TRUE(writeFile(local.filePath(u"site/a.txt"_s), "a"));
    ASSERT_TRUE(writeFile(local.filePath(u"site/sub/b.txt"_s), "b"));
    ASSERT_TRUE(QDir().mkpath(local.filePath(u"site/empty"_s)));
    EXPECT_FALSE(batches()->isVisible());

    ASSERT_TRUE(m_pane->fileList()->handleDrop({QUrl::fromLocalFile(local.filePath(u"site"_s))}));
    const TransferBatch &first = waitForLastBatch();
    EXPECT_EQ(first.state, TransferBatch::State::completed);
    EXPECT_TRUE(QFileInfo(m_server.rootPath() + u"/site/empty"_s).isDir());
    EXPECT_EQ(readFile(m_server.rootPath() + u"/site/sub/b.txt"_s), "b");
    EXPECT_TRUE(eventually([&] { return listed(u"site"_s); })) << "the listing follows";
    ASSERT_TRUE(batches()->isVisible());
    ASSERT_EQ(batches()->rows().size(), 1);
    FolderBatchRow *row = batches()->rows().first();
    // Both files hold one byte, giving 2 bytes of 2; the empty folder is created but not counted
    // as a file.
    EXPECT_EQ(row->statusLabel()->text(),
        u"2 of 2 files · "_s + formatByteCount(2) + u" / "_s + formatByteCount(2));
    EXPECT_EQ(row->accessibleName(), u"site"_s);
    // The row names its site and local folder, and the tooltip both ends in full.
    EXPECT_EQ(
        row->findChild<QLabel *>(u"batchPlace"_s)->text(), u"Test server · "_s + local.path());
    EXPECT_EQ(row->toolTip(), u"From "_s + local.path() + u"\nTo Test server: /"_s);
    // The description is one line, so the tooltip's line break turns up here as a space.
    EXPECT_EQ(row->accessibleDescription(),
        row->statusLabel()->text() + u", From "_s + local.path() + u" To Test server: /"_s);
    // Batches stay in sight when the session ends.
    m_session.disconnect();
    ASSERT_TRUE(eventually([&] { return !m_pane->showsConnectedLayout(); }));
    EXPECT_TRUE(batches()->isVisible());
    m_session.connect(m_site, m_server.password());
    ASSERT_TRUE(eventually([&] {
        return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
    }));

    // Again: both files exist now, and one answer, for all remaining, covers them.
    ASSERT_TRUE(writeFile(local.filePath(u"site/a.txt"_s), "changed"));
    ASSERT_TRUE(m_pane->fileList()->handleDrop({QUrl::fromLocalFile(local.filePath(u"site"_s))}));
    QMessageBox *box = nullptr;
    ASSERT_TRUE(eventually([&] { return (box = question("existingFilesQuestion")); }));
    EXPECT_EQ(box->text(), u"\"site/a.txt\" exists already."_s);
    EXPECT_EQ(box->defaultButton(), button(box, u"Skip"_s));
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_TRUE(box->checkBox()->isChecked()) << "a batch answers all remaining by default";
    // With the box checked this answer also covers site/sub/b.txt, so the batch can finish without
    // a second question.
    button(box, u"Skip"_s)->click();
    const TransferBatch &second = waitForLastBatch();
    EXPECT_EQ(second.state, TransferBatch::State::completed);
    EXPECT_EQ(readFile(m_server.rootPath() + u"/site/a.txt"_s), "a");
    ASSERT_EQ(batches()->rows().size(), 2);
    EXPECT_EQ(batches()->rows().last()->statusLabel()->text(),
        u"No files queued · 2 files skipped: they exist already"_s);

    // Files… lists what was left out and why, as plain text; no file was queued.
    batches()->rows().last()->filesButton()->click();
    BatchFilesDialog *files = nullptr;
    for (auto *dialog : m_window.findChildren<BatchFilesDialog *>())
        if (dialog->isVisible())
            files = dialog;
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->leftOut()->toPlainText(),
        u"/site/a.txt — skipped: Exists already; skipped\n"
        u"/site/sub/b.txt — skipped: Exists already; skipped"_s);
    EXPECT_EQ(files->list()->model()->rowCount(), 0);
    EXPECT_EQ(files->windowTitle(), u"site"_s);
    // A second click brings the same list forward.
    batches()->rows().last()->filesButton()->click();
    // Counts hidden dialogs as well, so a second one made and put behind the first would show up.
    EXPECT_EQ(m_window.findChildren<BatchFilesDialog *>().size(), 1);
    EXPECT_FALSE(batches()->rows().last()->retryButton()->isVisible());
    EXPECT_FALSE(batches()->rows().last()->cancelButton()->isVisible());

    batches()->clearButton()->click();
    EXPECT_TRUE(batches()->rows().isEmpty());
    // The view hides itself with its last row, as it was before the first drop.
    EXPECT_FALSE(batches()->isVisible());
}

// Dropped files meet the question a dropped folder meets: Skip the default, Replace, Resume
// where the server's file is shorter, and for several files "apply to all remaining".
TEST_F(FolderBatchesViewTest, DroppedFilesAreAskedAboutLikeFolders)
{
    QTemporaryDir local;
    const QString notes = local.filePath(u"notes.txt"_s);
    const QString part = local.filePath(u"part.bin"_s);
    ASSERT_TRUE(writeFile(notes, "local"));
    ASSERT_TRUE(writeFile(part, "abcdef"));
    // The lengths decide about Resume: notes.txt has 5 bytes here and 24 on the server, part.bin 6
    // here and 2 there, so just part.bin can be continued.
    ASSERT_TRUE(writeFile(m_server.rootPath() + u"/notes.txt"_s, "the server's longer copy"));
    ASSERT_TRUE(writeFile(m_server.rootPath() + u"/part.bin"_s, "ab"));

    // One file: asked about alone, and the default keeps the server's copy.
    ASSERT_TRUE(m_pane->fileList()->handleDrop({QUrl::fromLocalFile(notes)}));
    QMessageBox *box = nullptr;
    ASSERT_TRUE(eventually([&] { return (box = question("existingFilesQuestion")); }));
    EXPECT_EQ(box->text(), u"\"notes.txt\" exists already."_s);
    EXPECT_EQ(box->defaultButton(), button(box, u"Skip"_s));
    EXPECT_NE(button(box, u"Replace"_s), nullptr);
    EXPECT_NE(button(box, u"Cancel"_s), nullptr);
    EXPECT_EQ(button(box, u"Resume"_s), nullptr) << "the server's file is longer";
    EXPECT_EQ(box->checkBox(), nullptr) << "nothing remains to apply an answer to";
    // Return presses the default button, so this answers Skip.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(waitForLastBatch().state, TransferBatch::State::completed);
    EXPECT_EQ(readFile(m_server.rootPath() + u"/notes.txt"_s), "the server's longer copy");

    // Several files: one question each once "apply to all" is cleared.
    ASSERT_TRUE(
        m_pane->fileList()->handleDrop({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(part)}));
    ASSERT_TRUE(eventually([&] { return (box = question("existingFilesQuestion")); }));
    EXPECT_EQ(box->text(), u"\"notes.txt\" exists already."_s);
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_TRUE(box->checkBox()->isChecked());
    // Left checked, Replace would be applied to part.bin too and its question would not come.
    box->checkBox()->setChecked(false);
    button(box, u"Replace"_s)->click();
    ASSERT_TRUE(eventually([&] {
        // The text is compared as well, because the answered question about notes.txt could still
        // be the one found.
        box = question("existingFilesQuestion");
        return box && box->text() == u"\"part.bin\" exists already."_s;
    }));
    ASSERT_NE(button(box, u"Resume"_s), nullptr);
    button(box, u"Resume"_s)->click();
    EXPECT_EQ(waitForLastBatch().state, TransferBatch::State::completed);
    // Polled because the file on disk may be complete a little after the client counts the
    // transfer as done.
    ASSERT_TRUE(
        eventually([&] { return readFile(m_server.rootPath() + u"/part.bin"_s) == "abcdef"; }));
    EXPECT_EQ(readFile(m_server.rootPath() + u"/notes.txt"_s), "local");
}

// One question per file when the box is cleared; Resume only where the file there is shorter.
TEST_F(FolderBatchesViewTest, ExistingFilesAreAnsweredOneByOne)
{
    QTemporaryDir local;
    // "changed" has 7 bytes against 1 on the server, so a.txt can be resumed; b.txt has 1 against
    // 5 and cannot.
    ASSERT_TRUE(writeFile(local.filePath(u"site/a.txt"_s), "changed"));
    ASSERT_TRUE(writeFile(local.filePath(u"site/sub/b.txt"_s), "b"));
    ASSERT_TRUE(writeFile(m_server.rootPath() + u"/site/a.txt"_s, "A"));
    ASSERT_TRUE(writeFile(m_server.rootPath() + u"/site/sub/b.txt"_s, "old b"));
    ASSERT_TRUE(m_pane->fileList()->handleDrop({QUrl::fromLocalFile(local.filePath(u"site"_s))}));

    QMessageBox *box = nullptr;
    ASSERT_TRUE(eventually([&] { return (box = question("existingFilesQuestion")); }));
    EXPECT_EQ(box->text(), u"\"site/a.txt\" exists already."_s);
    // The count of further files leaves out the one being asked about: two exist, so 1 more is
    // named.
    EXPECT_EQ(box->informativeText(),
        u"The existing file has %1, the new one %2. Resume keeps the existing part and adds "
        u"the rest. 1 more file of \"site\" exists already."_s.arg(
            formatByteCount(1), formatByteCount(7)));
    ASSERT_NE(button(box, u"Resume"_s), nullptr);
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_EQ(box->checkBox()->text(), u"Apply to all remaining conflicts"_s);
    box->checkBox()->setChecked(false);
    button(box, u"Resume"_s)->click();

    ASSERT_TRUE(eventually([&] {
        box = question("existingFilesQuestion");
        return box && box->text() == u"\"site/sub/b.txt\" exists already."_s;
    }));
    EXPECT_EQ(button(box, u"Resume"_s), nullptr) << "the file there is longer";
    EXPECT_EQ(box->checkBox(), nullptr) << "nothing remains to apply the answer to";
    button(box, u"Skip"_s)->click();

    const TransferBatch &batch = waitForLastBatch();
    EXPECT_EQ(batch.state, TransferBatch::State::completed);
    // Resume does not compare contents: it keeps the 1 byte there, "A", and adds the local file
    // from offset 1, "hanged".
    EXPECT_EQ(readFile(m_server.rootPath() + u"/site/a.txt"_s), "Ahanged");
    EXPECT_EQ(readFile(m_server.rootPath() + u"/site/sub/b.txt"_s), "old b");
    // The skipped file is in neither count, which leaves 1 of 1. The bytes include the part that
    // was already there: 7 of 7, although just 6 were missing.
    EXPECT_EQ(batches()->rows().last()->statusLabel()->text(),
        u"1 of 1 files · "_s + formatByteCount(7) + u" / "_s + formatByteCount(7)
            + u" · 1 file resumed · 1 file skipped: it exists already"_s);
}

// More batches than the Folders list shows at once: each new one is scrolled into sight.
TEST_F(FolderBatchesViewTest, TheNewestBatchIsScrolledIntoSight)
{
    QTemporaryDir local;
    // Waits for the row of each drop before the next, so that last() is the batch just added.
    for (int i = 0; i < 8; ++i) {
        const QString folder = local.filePath(u"folder%1"_s.arg(i));
        ASSERT_TRUE(writeFile(folder + u"/f.txt"_s, "f"));
        ASSERT_TRUE(m_pane->fileList()->handleDrop({QUrl::fromLocalFile(folder)}));
        ASSERT_TRUE(eventually([&] { return batches()->rows().size() == i + 1; }));
        FolderBatchRow *newest = batches()->rows().last();
        EXPECT_TRUE(eventually([&] {
            // visibleRegion() is clipped by the parents, so its height equals the row's only if no
            // part is scrolled away. It is polled since the scrolling may follow the layout of the
            // new row.
            const QRect seen = newest->visibleRegion().boundingRect();
            return newest->isVisible() && seen.height() == newest->height();
        })) << "batch "
            << i;
    }
    // The first no longer fits beside the newest.
    EXPECT_LT(batches()->rows().first()->visibleRegion().boundingRect().height(),
        batches()->rows().first()->height());
}

// Shift+Return has to start a download and leave the listing where it is; the current path at the
// end tells this from opening the folder.
TEST_F(FolderBatchesViewTest, ShiftReturnDownloadsTheSelectedFolder)
{
    QTemporaryDir local;
    // Set before the key press, as the answer the folder question gets instead of a user's;
    // folderQuestions then shows that it was put once.
    m_dialogs.folderAnswer = local.path();
    FileList *list = m_pane->fileList();
    const int row = list->entryModel()->rowOfName(u"pub"_s);
    ASSERT_GE(row, 0);
    list->setFocus();
    list->setCurrentIndex(list->entryModel()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(m_dialogs.folderQuestions, 1);
    const TransferBatch &batch = waitForLastBatch();
    EXPECT_EQ(batch.state, TransferBatch::State::completed);
    EXPECT_EQ(readFile(local.filePath(u"pub/inner.txt"_s)), "inner");
    // No file stands for an empty folder, so the batch must create it in its own right.
    EXPECT_TRUE(QFileInfo(local.filePath(u"pub/empty"_s)).isDir());
    EXPECT_EQ(m_session.currentPath(), u"/"_s) << "Shift+Return does not open the folder";
}

TEST_F(FolderBatchesViewTest, RefusalsAreSummedUpByTheirReasonAndGroupedInTheFilesList)
{
    // A file where each folder must go: everything below it is refused for that reason.
    ASSERT_TRUE(writeFile(m_server.rootPath() + u"/docs/x.txt"_s, "x"));
    // docs was written after the first listing, and the entries chosen below come from the
    // session.
    m_session.refresh();
    ASSERT_TRUE(eventually([&] { return listed(u"docs"_s); }));
    QTemporaryDir local;
    ASSERT_TRUE(writeFile(local.filePath(u"pub"_s), "in the way"));
    ASSERT_TRUE(writeFile(local.filePath(u"docs"_s), "in the way"));
    QList<RemoteEntry> chosen;
    // The outer loop goes by name so that pub comes before docs whatever the listing's order; the
    // row's text quotes the reason for pub.
    for (const QString &name : {u"pub"_s, u"docs"_s})
        for (const RemoteEntry &entry : m_session.entries())
            if (entry.name == name)
                chosen.append(entry);
    m_folderTransfers.download(u"/"_s, chosen, local.path(), m_site.name);
    const TransferBatch &batch = waitForLastBatch();
    // Two for pub, the folder and inner.txt, and two for docs, the folder and x.txt. The empty
    // folder in pub has no entry of its own.
    ASSERT_EQ(batch.refused.size(), 4);

    const QString pubReason = u"A file is in the way at “"_s + local.filePath(u"pub"_s) + u"”"_s;
    const QString docsReason = u"A file is in the way at “"_s + local.filePath(u"docs"_s) + u"”"_s;
    FolderBatchRow *row = batches()->rows().last();
    // The row quotes one reason and counts the rest: of 4 refusals 2 carry the pub reason, and the
    // 2 for docs are the other reasons.
    EXPECT_EQ(row->statusLabel()->text(),
        u"No files queued · 4 items refused: "_s + pubReason + u" (2 of them for other reasons)"_s);
    EXPECT_TRUE(row->accessibleDescription().startsWith(row->statusLabel()->text()));

    row->filesButton()->click();
    BatchFilesDialog *files = nullptr;
    for (auto *dialog : m_window.findChildren<BatchFilesDialog *>())
        if (dialog->isVisible())
            files = dialog;
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->leftOut()->toPlainText(),
        u"Refused, 2 items: "_s + pubReason + u"\n    pub\n    pub/inner.txt\n"_s
            + u"Refused, 2 items: "_s + docsReason + u"\n    docs\n    docs/x.txt"_s);
}

// Files sent without their modification time are counted on the row; each file's own row in
// Files… says why.
TEST(FolderBatchRowStatus, CountsTheTimesNotKept)
{
    // statusText() takes just the batch, so one filled in by hand will do without a server or a
    // window.
    TransferBatch batch;
    batch.state = TransferBatch::State::completed;
    batch.transferIds = {QUuid::createUuid(), QUuid::createUuid()};
    batch.filesCompleted = 2;
    // The count has not been set yet, and the row must not mention times at all.
    EXPECT_FALSE(FolderBatchRow::statusText(batch).contains(u"not kept"_s));
    // The first element names std::pair so that the list's type can be deduced; the second follows
    // it. One and two cover singular and plural, and endsWith() requires the note to come last.
    for (const auto &[count, said] :
        {std::pair(1, u" · 1 modification time not kept (see Files…)"_s),
            {2, u" · 2 modification times not kept (see Files…)"_s}}) {
        batch.timesNotKept = count;
        EXPECT_TRUE(FolderBatchRow::statusText(batch).endsWith(said))
            << FolderBatchRow::statusText(batch).toStdString();
    }
}

// A single root is called by name, several by number. A part whose count is zero is left out, so 1
// root, 0 files and 2 folders read "its 2 folders", and with nothing inside the bare question
// remains.
TEST(FolderRemovalQuestion, SaysWhatTheChosenEntriesHold)
{
    // The numbers are grouped by the default locale, and 1,204 needs the English comma whatever
    // system the test runs on.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        qsizetype roots;
        qsizetype files;
        qsizetype folders;
        const char *question;
    } cases[] = {
        {1, 1204, 87, "Delete \"site\" and its 1,204 files in 87 folders?"},
        {1, 1, 1, "Delete \"site\" and its 1 file in 1 folder?"},
        {1, 3, 0, "Delete \"site\" and its 3 files?"},
        {1, 0, 2, "Delete \"site\" and its 2 folders?"},
        {1, 0, 0, "Delete \"site\"?"},
        {3, 1204, 87, "Delete 3 items and the 1,204 files in 87 folders they hold?"},
        {1500, 1, 1, "Delete 1,500 items and the 1 file in 1 folder they hold?"},
        {2, 3, 0, "Delete 2 items and the 3 files they hold?"},
        {2, 0, 1, "Delete 2 items and the 1 folder they hold?"},
        {2, 0, 0, "Delete 2 items?"},
    };
    for (const auto &c : cases) {
        TransferBatch batch;
        batch.kind = TransferBatch::Kind::removal;
        batch.name = u"site"_s;
        batch.removalRoots = c.roots;
        batch.removalFiles = c.files;
        batch.removalFolders = c.folders;
        EXPECT_EQ(FolderBatchesView::removalQuestion(batch), QString::fromUtf8(c.question));
    }
    // The default locale is shared by the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale::system());
}

} // namespace
