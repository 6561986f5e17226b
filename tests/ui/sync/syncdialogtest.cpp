// Synchronising a server folder with a local one through the window, against a real server:
// the comparison, the preview's groups and ticks, the batch it starts, the deletions only when
// ticked, and the pairs a site remembers.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "common/bytecountformatter.h"
#include "session/remoteentrylistmodel.h"
#include "sites/sitefile.h"
#include "support/ftpserverprocess.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"
#include "sync/synccomparison.h"
#include "sync/syncpreviewmodel.h"
#include "ui/browser/filelist.h"
#include "ui/browser/remotepane.h"
#include "ui/shell/contentview.h"
#include "ui/shell/mainwindow.h"
#include "ui/sync/syncdialog.h"
#include "ui/transfers/folderbatchesview.h"
#include "ui/transfers/folderbatchrow.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

/// A few hours ago, to the minute: a listing for people shows such a time to the minute.
QDateTime hoursAgo(int hours)
{
    // The subtraction runs on the full date and time, so going back past midnight also moves the
    // date. Dropping the seconds then turns 14:37:52 with three hours into 11:37:00. A file
    // stamped with seconds could look different on the two sides once a listing has rounded its
    // time.
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(-3600 * hours);
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::UTC);
}

// Runs each test against a real FTP server of the kind given as parameter, with the server's
// folder "site" on one side and a temporary local folder on the other. SetUp leaves a connected
// window. The helpers then drive the dialog as a user would and read the result from the models,
// the disk and the site file.
class SyncDialogTest : public ViewTest, public testing::WithParamInterface<FtpServerProcess::Kind>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body but TearDown still runs, so m_window has to
        // start as null.
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        ASSERT_TRUE(QDir().mkpath(serverPath({})));
        m_site.name = u"Test server"_s;
        m_site.host = m_server.host();
        m_site.port = m_server.port();
        m_site.username = m_server.user();
        m_site.security = ConnectionSecurity::plain;
        // The site is stored as well as connected to, because the remembered folder pairs are
        // later read back from its entry in the site file.
        m_store.add(m_site, m_server.password());
        m_window = new MainWindow(environment());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        m_session.connect(m_site, m_server.password());
        // Being connected is not enough: the first listing may still be loading, and the tests
        // look for rows in it.
        ASSERT_TRUE(eventually([&] {
            return m_session.isConnected() && !m_session.isConnecting() && !m_session.isLoading();
        }));
    }

    // The dialogs are found as children of the window, so deleting it also removes any that a test
    // left open.
    void TearDown() override { delete m_window; }

    // An empty path gives the folder itself without a trailing slash, so {} ends in "/site" and
    // "old.txt" in "/site/old.txt".
    QString serverPath(const QString &relative) const
    {
        return m_server.rootPath() + u"/site"_s
            + (relative.isEmpty() ? QString() : u'/' + relative);
    }
    QString localPath(const QString &relative) const { return m_local.filePath(relative); }

    FileList *fileList() const { return m_window->contentView()->remotePane()->fileList(); }

    SyncDialog *openDialog() const
    {
        // Children that are hidden are passed over, so a dialog that was closed but not yet
        // destroyed is not mistaken for the current one.
        for (SyncDialog *dialog : m_window->findChildren<SyncDialog *>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    /// "Synchronize…" in the row menu of the folder "site", as the user opens it.
    SyncDialog *openFromRowMenu()
    {
        // EXPECT is used here because the ASSERT macros return without a value, which a function
        // returning a pointer does not allow. If no row fits, the null result is left for the
        // caller to check.
        EXPECT_TRUE(eventually([&] { return m_session.entries().size() > 0; }));
        RemoteEntryListModel *model = fileList()->entryModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data().toString() != u"site"_s)
                continue;
            // The menu belongs to this function and is gone when it returns. The dialog outlives
            // it, being a child of the window.
            std::unique_ptr<QMenu> menu(fileList()->createRowMenu(index));
            // The action is found by its object name and not by its caption, so a changed label
            // does not break the search.
            QAction *synchronize = menu->findChild<QAction *>(u"synchronize"_s);
            if (!synchronize)
                return nullptr;
            synchronize->trigger();
            // There is no waiting here: the action has to show the dialog before trigger()
            // returns.
            return openDialog();
        }
        return nullptr;
    }

    /// Compares the server's "site" with the local folder in @p direction, waiting for the
    /// preview.
    SyncDialog *compare(bool download = false)
    {
        SyncDialog *dialog = openFromRowMenu();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        // The answer must be in place before the click, which asks for a folder and takes this one
        // as the user's choice.
        m_dialogs.folderAnswer = m_local.path();
        buttonWithText(dialog, u"Choose…"_s)->click();
        EXPECT_EQ(dialog->localFolderField()->text(), m_local.path());
        dialog->downloadChoice()->setChecked(download);
        buttonWithText(dialog, u"Compare"_s)->click();
        // The wait ends when the walk is over in whatever way. Waiting for the ready state would
        // let a failed comparison run into the timeout, while here it is reported at once with its
        // error.
        EXPECT_TRUE(eventually(
            [&] { return dialog->comparison()->state() != SyncComparison::State::walking; }));
        EXPECT_EQ(dialog->comparison()->state(), SyncComparison::State::ready)
            << dialog->comparison()->error().toStdString();
        return dialog;
    }

    // The groups are the top-level rows of the preview and the files are their children, so this
    // reads only the first level.
    static QStringList groupTitles(const SyncPreviewModel *preview)
    {
        QStringList titles;
        for (int row = 0; row < preview->rowCount(); ++row)
            titles.append(preview->index(row, 0).data().toString());
        return titles;
    }

    // The group must be present in the preview. An absent one has an invalid index, which as a
    // parent means the top level, so the result would be the group titles. A test for absence
    // compares groupIndex() with QModelIndex() instead.
    static QStringList linesOf(const SyncPreviewModel *preview, SyncPreviewModel::Group group)
    {
        const QModelIndex parent = preview->groupIndex(group);
        QStringList lines;
        for (int row = 0; row < preview->rowCount(parent); ++row)
            lines.append(preview->index(row, 0, parent).data().toString());
        return lines;
    }

    /// The preview's line for @p path as the accessibility layer reads it.
    static QAccessibleInterface *accessibleLine(QTreeView *tree, const QString &path)
    {
        // The interface can be null, which the loop condition covers: the search then ends with
        // null like one that finds no line.
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(tree);
        for (int i = 0; view && i < view->childCount(); ++i) {
            QAccessibleInterface *child = view->child(i);
            if (child && child->text(QAccessible::Name) == path)
                return child;
        }
        return nullptr;
    }

    /// Unticks the preview's line for @p path with the keyboard.
    static void untick(SyncDialog *dialog, SyncPreviewModel::Group group, const QString &path)
    {
        // Space toggles the tick of the current line, so the line must be ticked beforehand; on an
        // unticked one this would tick it. A path that is not in the group is recorded as a
        // failure and the test goes on.
        SyncPreviewModel *preview = dialog->preview();
        const QModelIndex parent = preview->groupIndex(group);
        for (int row = 0; row < preview->rowCount(parent); ++row) {
            const QModelIndex line = preview->index(row, 0, parent);
            if (line.data().toString() != path)
                continue;
            dialog->previewView()->setFocus();
            dialog->previewView()->setCurrentIndex(line);
            QTest::keyClick(dialog->previewView(), Qt::Key_Space);
            return;
        }
        ADD_FAILURE() << "no line " << path.toStdString();
    }

    // Waits for the newest batch to finish and then checks that it is also the only one, so a
    // click that started two batches would be noticed.
    const TransferBatch &waitForOnlyBatch()
    {
        EXPECT_TRUE(eventually([&] {
            return !m_folderTransfers.batches().isEmpty()
                && m_folderTransfers.batches().last().isFinished();
        }));
        EXPECT_EQ(m_folderTransfers.batches().size(), 1);
        return m_folderTransfers.batches().last();
    }

    // Reads the file on disk instead of asking the store, so a pair counts only once it has been
    // written. An unreadable file also gives an empty list, but it records a failure too and
    // cannot pass for a forgotten pair.
    QList<FolderPair> rememberedPairs() const
    {
        const std::optional<QList<Site>> sites = decodeSiteFile(readFile(m_store.saveLocation()));
        EXPECT_TRUE(sites && sites->size() == 1);
        return sites && !sites->isEmpty() ? sites->first().folderPairs : QList<FolderPair>();
    }

    // The server is started by its constructor, so SetUp only has to check that it runs.
    FtpServerProcess m_server {GetParam()};
    // Creates a fresh folder for each test and removes it with its contents when the fixture is
    // destroyed.
    QTemporaryDir m_local;
    Site m_site;
    MainWindow *m_window = nullptr;
};

TEST_P(SyncDialogTest, AnUploadPreviewGroupsTheDifferencesMovesOnlyWhatIsTickedAndIsRemembered)
{
    // The first three names exist on both sides, so their times matter: equal size and time is
    // unchanged, another size at the same time is changed, and a later time on the server is a
    // conflict. The files after them exist on one side only and need no set time.
    ASSERT_TRUE(writeFile(localPath(u"same.txt"_s), "same", hoursAgo(3)));
    ASSERT_TRUE(writeFile(serverPath(u"same.txt"_s), "same", hoursAgo(3)));
    ASSERT_TRUE(writeFile(localPath(u"grown.txt"_s), "grown longer", hoursAgo(3)));
    ASSERT_TRUE(writeFile(serverPath(u"grown.txt"_s), "grown", hoursAgo(3)));
    ASSERT_TRUE(writeFile(localPath(u"newer.txt"_s), "mine", hoursAgo(3)));
    ASSERT_TRUE(writeFile(serverPath(u"newer.txt"_s), "theirs!", hoursAgo(1)));
    ASSERT_TRUE(writeFile(localPath(u"new.txt"_s), "new"));
    ASSERT_TRUE(writeFile(localPath(u"skipped.txt"_s), "skip me"));
    ASSERT_TRUE(writeFile(localPath(u"newdir/inner.txt"_s), "inner"));
    ASSERT_TRUE(writeFile(serverPath(u"old.txt"_s), "old"));
    m_session.refresh();

    SyncDialog *dialog = compare();
    ASSERT_NE(dialog, nullptr);
    SyncPreviewModel *preview = dialog->preview();
    EXPECT_EQ(groupTitles(preview),
        (QStringList {u"New: 3 files"_s, u"Changed: 1 file"_s,
            u"Conflicts: 1 file newer on the server"_s, u"Only on the server: 1 entry, kept"_s,
            u"Unchanged: 1 file"_s}));
    // The lines are sorted and carry the path below the compared folder. The folder newdir has no
    // line of its own among the new files and is not counted in the three.
    EXPECT_EQ(linesOf(preview, SyncPreviewModel::Group::newFiles),
        (QStringList {u"new.txt"_s, u"newdir/inner.txt"_s, u"skipped.txt"_s}));
    EXPECT_EQ(
        linesOf(preview, SyncPreviewModel::Group::onlyOnDestination), QStringList {u"old.txt"_s});
    EXPECT_FALSE(dialog->deleteOption()->isChecked());
    EXPECT_EQ(dialog->deleteOption()->text(), u"Delete what is only on the server"_s);
    // An upload may delete on the server: its walk lists with LIST, which shows links as
    // links and gives times to the minute, on either server.
    EXPECT_TRUE(dialog->noteLabel()->text().contains(u"only to the minute"_s))
        << dialog->noteLabel()->text().toStdString();

    // What the view shows, the accessibility layer reads: texts and ticks.
    QAccessibleInterface *skipped = accessibleLine(dialog->previewView(), u"skipped.txt"_s);
    ASSERT_NE(skipped, nullptr);
    EXPECT_TRUE(skipped->state().checkable);
    EXPECT_TRUE(skipped->state().checked);
    QAccessibleInterface *conflict = accessibleLine(dialog->previewView(), u"newer.txt"_s);
    ASSERT_NE(conflict, nullptr);
    EXPECT_FALSE(conflict->state().checkable) << "a conflict is left alone";
    // Goes through the keyboard and the view, so the accessible state read next shows whether the
    // tick reached the model and came back.
    untick(dialog, SyncPreviewModel::Group::newFiles, u"skipped.txt"_s);
    skipped = accessibleLine(dialog->previewView(), u"skipped.txt"_s);
    ASSERT_NE(skipped, nullptr);
    EXPECT_FALSE(skipped->state().checked);
    // The changed file counts along with the new ones: "new" has 3 bytes, "inner" 5 and "grown
    // longer" 12, which makes 20. With skipped.txt it would have been four files and 27 bytes.
    EXPECT_EQ(dialog->findChild<QLabel *>(u"syncSummary"_s)->text(),
        u"3 files to upload (%1)"_s.arg(formatByteCount(20)));

    dialog->synchronizeButton()->click();
    const TransferBatch &batch = waitForOnlyBatch();
    EXPECT_EQ(batch.state, TransferBatch::State::completed)
        << batch.error.value_or(u""_s).toStdString();
    EXPECT_TRUE(batch.synchronizes);
    EXPECT_EQ(batch.filesTotal(), 3);
    // A snapshot maps each path to its content, with "<folder>" for a folder. The file
    // newdir/inner.txt can arrive only if the run also creates newdir on the server.
    const Snapshot expected = {{u"grown.txt"_s, "grown longer"}, {u"new.txt"_s, "new"},
        {u"newdir"_s, "<folder>"}, {u"newdir/inner.txt"_s, "inner"}, {u"newer.txt"_s, "theirs!"},
        {u"old.txt"_s, "old"}, {u"same.txt"_s, "same"}};
    EXPECT_EQ(snapshotOf(serverPath({})), expected)
        << "the unticked file stays here, the conflict and what is only there are left alone";
    EXPECT_EQ(m_window->contentView()->remotePane()->folderBatches()->rows().size(), 1);

    // The pair is in the site file; the next run is one click away.
    const FolderPair pair {u"/site"_s, m_local.path(), FolderPair::Direction::upload};
    EXPECT_EQ(rememberedPairs(), QList<FolderPair> {pair});
    QMenu *again = m_window->synchronizeAgainMenu();
    ASSERT_TRUE(again->isEnabled());
    ASSERT_EQ(again->actions().size(), 1);
    again->actions().first()->trigger();
    SyncDialog *second = openDialog();
    ASSERT_NE(second, nullptr);
    // Nobody presses Compare this time: opened from the menu, the dialog fills in the remembered
    // pair and starts by itself.
    ASSERT_TRUE(
        eventually([&] { return second->comparison()->state() == SyncComparison::State::ready; }));
    EXPECT_TRUE(second->previewView()->isVisible()) << "straight to the preview";
    // What was unticked is not remembered, so skipped.txt is offered as new again, while new.txt
    // and newdir/inner.txt are now on both sides.
    EXPECT_EQ(linesOf(second->preview(), SyncPreviewModel::Group::newFiles),
        QStringList {u"skipped.txt"_s});
    // The uploaded grown.txt now matches, and a group without lines is left out of the preview, so
    // its index is invalid.
    EXPECT_EQ(second->preview()->groupIndex(SyncPreviewModel::Group::changed), QModelIndex());

    // Forgotten, it leaves the site file and the menu.
    ASSERT_TRUE(second->forgetButton()->isVisible());
    second->forgetButton()->click();
    EXPECT_EQ(rememberedPairs(), QList<FolderPair>());
    // That was the only pair, so the menu has nothing left to offer.
    EXPECT_FALSE(again->isEnabled());
}

TEST_P(SyncDialogTest, ADownloadDeletesWhatIsOnlyHereOnlyWhenTickedAndNeverWhatWasUnticked)
{
    ASSERT_TRUE(writeFile(serverPath(u"fresh.txt"_s), "from the server"));
    ASSERT_TRUE(writeFile(localPath(u"gone.txt"_s), "gone"));
    ASSERT_TRUE(writeFile(localPath(u"kept.txt"_s), "kept"));
    ASSERT_TRUE(writeFile(localPath(u"olddir/x.txt"_s), "x"));
    m_session.refresh();

    SyncDialog *dialog = compare(true);
    ASSERT_NE(dialog, nullptr);
    SyncPreviewModel *preview = dialog->preview();
    EXPECT_EQ(dialog->deleteOption()->text(), u"Delete what is only on this computer"_s);
    ASSERT_FALSE(dialog->deleteOption()->isChecked()) << "off until the user ticks it";
    // This index is used again after the option is ticked and after a line is unticked, so the
    // group's row has to keep its place through both changes.
    const QModelIndex onlyHere = preview->groupIndex(SyncPreviewModel::Group::onlyOnDestination);
    EXPECT_EQ(onlyHere.data().toString(), u"Only on this computer: 4 entries, kept"_s);
    // While deleting is off the lines are information only and have no tick to change.
    EXPECT_FALSE(preview->flags(preview->index(0, 0, onlyHere)) & Qt::ItemIsUserCheckable);

    dialog->deleteOption()->click();
    EXPECT_EQ(onlyHere.data().toString(), u"Only on this computer: 4 entries, 4 to be deleted"_s);
    // Ticking the option ticks all four lines. A folder is shown with a trailing slash and stands
    // before what is in it.
    EXPECT_EQ(linesOf(preview, SyncPreviewModel::Group::onlyOnDestination),
        (QStringList {u"gone.txt"_s, u"kept.txt"_s, u"olddir/"_s, u"olddir/x.txt"_s}));
    untick(dialog, SyncPreviewModel::Group::onlyOnDestination, u"kept.txt"_s);
    EXPECT_EQ(onlyHere.data().toString(), u"Only on this computer: 4 entries, 3 to be deleted"_s);
    // Three of four lines are ticked, so the group shows neither a full nor an empty tick.
    EXPECT_EQ(onlyHere.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::PartiallyChecked);
    // "from the server" has 15 bytes. Deletions are counted as entries and add nothing to the byte
    // count.
    EXPECT_EQ(dialog->findChild<QLabel *>(u"syncSummary"_s)->text(),
        u"1 file to download (%1) · 3 entries to delete"_s.arg(formatByteCount(15)));

    dialog->synchronizeButton()->click();
    const TransferBatch &batch = waitForOnlyBatch();
    EXPECT_EQ(batch.state, TransferBatch::State::completed)
        << batch.error.value_or(u""_s).toStdString();
    // The three are gone.txt, olddir/x.txt and olddir itself.
    EXPECT_EQ(batch.deleted, 3);
    EXPECT_EQ(snapshotOf(m_local.path()),
        (Snapshot {{u"fresh.txt"_s, "from the server"}, {u"kept.txt"_s, "kept"}}));
    // Deleting applies to the destination only, so a download leaves the server as it was.
    EXPECT_EQ(snapshotOf(serverPath({})), (Snapshot {{u"fresh.txt"_s, "from the server"}}));
    const QList<FolderBatchRow *> rows
        = m_window->contentView()->remotePane()->folderBatches()->rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first()->statusLabel()->text().contains(u"3 entries deleted"_s))
        << rows.first()->statusLabel()->text().toStdString();
}

TEST_P(SyncDialogTest, APreviewIsNeverCarriedOutOnAnotherConnection)
{
    ASSERT_TRUE(writeFile(localPath(u"new.txt"_s), "new"));
    SyncDialog *dialog = compare();
    ASSERT_NE(dialog, nullptr);
    // A click on a disabled button does nothing, and the check for no batches would then pass
    // without testing the refusal.
    ASSERT_TRUE(dialog->synchronizeButton()->isEnabled());
    // Connected again, the window works on a new connection.
    const std::shared_ptr<RemoteClient> compared = m_transfers.client();
    m_session.connect(m_site, m_server.password());
    // The session can still look connected from before, so the wait also asks for a different
    // client. Holding the compared one in a shared pointer keeps it alive, so a new client cannot
    // turn up at the same address and look like the old one.
    ASSERT_TRUE(eventually([&] {
        return m_session.isConnected() && !m_session.isConnecting()
            && m_transfers.client() != compared;
    }));
    dialog->synchronizeButton()->click();
    EXPECT_TRUE(m_folderTransfers.batches().isEmpty());
    EXPECT_TRUE(dialog->errorLabel()->isVisible());
    EXPECT_EQ(dialog->errorLabel()->text(),
        u"The connection changed after the comparison; compare again."_s);
    // new.txt was ready for upload, so an empty server folder shows that nothing was sent.
    EXPECT_EQ(snapshotOf(serverPath({})), Snapshot());
}

TEST_P(SyncDialogTest, AWalkThatFailsSaysWhichAndAComparisonCanBeStopped)
{
    // One comparison that must fail, with the start of the message it has to show.
    struct Case
    {
        const char *what;
        QString remoteFolder;
        QString localFolder;
        QString error;
        bool compareContents = false;
    };
    const QList<Case> cases = {
        {"no such local folder", u"/site"_s, localPath(u"missing"_s),
            u"Could not read the folder on this computer: "_s},
        {"no such server folder", u"/missing"_s, m_local.path(),
            u"Could not read the folder on the server: "_s},
        // Neither test server can hash a file: nothing is walked or downloaded to compare.
        {"contents with a server that cannot hash them", u"/site"_s, m_local.path(),
            u"Could not compare the folders: "_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Opened directly and not from a row menu, since a folder that does not exist on the
        // server has no row to open it from.
        SyncDialog *dialog = SyncDialog::openFor(environment(), c.remoteFolder, m_window);
        dialog->localFolderField()->setText(c.localFolder);
        dialog->contentsOption()->setChecked(c.compareContents);
        buttonWithText(dialog, u"Compare"_s)->click();
        ASSERT_TRUE(eventually(
            [&] { return dialog->comparison()->state() == SyncComparison::State::failed; }));
        EXPECT_TRUE(dialog->errorLabel()->isVisible());
        // Only the beginning is fixed, as the reason that follows may differ between servers and
        // systems.
        EXPECT_TRUE(dialog->errorLabel()->text().startsWith(c.error))
            << dialog->errorLabel()->text().toStdString();
        EXPECT_TRUE(buttonWithText(dialog, u"Compare"_s)->isVisible())
            << "the choice is offered again";
        // Each case opens its dialog anew, so this one is closed before the next.
        dialog->close();
    }

    SyncDialog *dialog = SyncDialog::openFor(environment(), u"/site"_s, m_window);
    dialog->localFolderField()->setText(m_local.path());
    buttonWithText(dialog, u"Compare"_s)->click();
    // The state is read without returning to the event loop: the click must start the walk at once
    // but not finish it. This leaves the comparison still running when Stop is pressed.
    ASSERT_EQ(dialog->comparison()->state(), SyncComparison::State::walking);
    QAbstractButton *stop = buttonWithText(dialog, u"Stop Comparing"_s);
    ASSERT_TRUE(stop && stop->isVisible());
    stop->click();
    // Stopping takes effect within the click, without waiting for the server to answer.
    EXPECT_EQ(dialog->comparison()->state(), SyncComparison::State::cancelled);
    EXPECT_TRUE(buttonWithText(dialog, u"Compare"_s)->isVisible());
    // Compared again, it gets there.
    buttonWithText(dialog, u"Compare"_s)->click();
    ASSERT_TRUE(
        eventually([&] { return dialog->comparison()->state() == SyncComparison::State::ready; }));
    EXPECT_TRUE(dialog->previewView()->isVisible());
    EXPECT_FALSE(dialog->synchronizeButton()->isEnabled()) << "two empty folders: nothing to do";
    EXPECT_TRUE(m_folderTransfers.batches().isEmpty());
}

// Each of the four tests runs once per server, which makes eight runs, with the server's name at
// the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Servers, SyncDialogTest,
    testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
    [](const auto &info) {
        // The names must be unique and may hold only letters, digits and underscores. Every kind
        // other than the first is called "vsftpd" here, so a third server needs a name of its own.
        return info.param == FtpServerProcess::Kind::pyftpdlib ? "pyftpdlib" : "vsftpd";
    });

} // namespace
