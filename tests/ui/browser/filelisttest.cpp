/*
 * Drives the main window's file listing the way a user does, with mouse clicks and keys, against a
 * real FTP server process whose root folder the tests also read and write directly on disk. The
 * fixture fills that folder, opens the window and connects the session, so a test starts with the
 * root already listed. Answers arrive through the event loop, so a test acts, waits on the session
 * or on a visible result, and then compares the model, the session and the disk. Keyboard focus
 * and window activation are shared by the whole application and may be lost when a sheet or menu
 * closes, which is why many steps begin by giving the focus back to the list.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "common/bytecountformatter.h"
#include "session/remoteentrylistmodel.h"
#include "support/ftpserverprocess.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"
#include "ui/browser/browsersettings.h"
#include "ui/shell/contentview.h"
#include "ui/browser/filelist.h"
#include "ui/browser/filerow.h"
#include "ui/transfers/folderbatchesview.h"
#include "ui/transfers/folderbatchrow.h"
#include "ui/browser/newfoldersheet.h"
#include "ui/browser/pathbar.h"
#include "ui/browser/remotepane.h"
#include "ui/browser/renamesheet.h"
#include "ui/sites/sitespane.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// Reads the literals as UTF-8, which the accented file names and the ellipses in menu texts need.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result.append(QString::fromUtf8(name));
    return result;
}

/// The whole content of a window, sidebar and remote pane, connected to a real server whose
/// root holds names with digits, accents, both cases and a hidden file.
class FileListTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        const QString root = m_server.rootPath();
        // Creates pub on the way to incoming, so the folder is there when inner.txt is written
        // into it below.
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("pub/incoming")));
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Zeta")));
        const struct
        {
            const char *name;
            // No two sizes are equal, so sorting by size has just one right answer. The files
            // visible at the root add up to 10 + 2000 + 1 + 4 + 3 = 2018 bytes, which the status
            // line test relies on; .hidden and pub/inner.txt do not count towards it.
            int size;
        } files[] = {{"file10.txt", 10}, {"file2.txt", 2000}, {"File1.txt", 1}, {"éclair.txt", 4},
            {"eclair.txt", 3}, {".hidden", 5}, {"pub/inner.txt", 6}};
        for (const auto &file : files) {
            ASSERT_TRUE(
                writeFile(root + u'/' + QString::fromUtf8(file.name), QByteArray(file.size, 'x')));
        }
        m_site.name = QStringLiteral("Test server");
        m_site.host = m_server.host();
        m_site.port = m_server.port();
        m_site.username = m_server.user();
        m_site.security = ConnectionSecurity::plain;
        openWindow();
        // The call starts the connection and the result comes later through the event loop, hence
        // the wait that follows.
        m_session.connect(m_site, m_server.password());
        waitIdle();
        // A fatal assertion leaves only the function it stands in. One that fails inside
        // waitIdle() would let SetUp() go on, so the connection is checked here once more.
        ASSERT_TRUE(m_session.isConnected());
    }

    // Waits for exposure and then for activation, because key events and focus need an active
    // window. Assigning to m_view builds the new window before the previous one is destroyed, so a
    // test that wants a fresh window resets m_view first. The session is not touched and stays
    // connected.
    void openWindow()
    {
        m_view = std::make_unique<ContentView>(environment());
        m_view->resize(1000, 700);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        QApplication::setActiveWindow(m_view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    }

    // Waits until the session is neither connecting nor loading, then fails if it holds an error.
    // It therefore does not suit a step the server is meant to refuse; such a test waits for the
    // error alert instead.
    void waitIdle()
    {
        ASSERT_TRUE(
            eventually([&] { return !m_session.isConnecting() && !m_session.isLoading(); }));
        ASSERT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    }

    RemotePane *pane() const { return m_view->remotePane(); }
    FileList *list() const { return pane()->fileList(); }
    PathBar *bar() const { return pane()->pathBar(); }

    // Names in the model's present order, so comparing them checks both the content and the
    // sorting.
    QStringList shownNames() const
    {
        QStringList result;
        for (const RemoteEntry &entry : list()->entryModel()->entries())
            result.append(entry.name);
        return result;
    }

    // The tests expect these in listing order, not in the order of the clicks: file2.txt clicked
    // before eclair.txt still comes after it.
    QStringList selectedNames() const
    {
        QStringList result;
        for (const RemoteEntry &entry : list()->selectedEntries())
            result.append(entry.name);
        return result;
    }

    // The current row is where the keyboard stands and is separate from the selection. Without one
    // the result is an empty name.
    QString currentName() const
    {
        const QModelIndex current = list()->currentIndex();
        return current.isValid() ? list()->entryModel()->entryAt(current.row()).name : QString();
    }

    // Scrolls before asking for the rectangle, because the rectangle is in viewport coordinates
    // and moves with the scroll position. A name that is not listed is recorded as a failure but
    // does not stop the test, since a fatal assertion cannot be used in a function that returns a
    // value.
    QPoint pointOf(const QString &name)
    {
        const int row = list()->entryModel()->rowOfName(name);
        EXPECT_GE(row, 0) << name.toStdString();
        const QModelIndex index = list()->entryModel()->index(row, 0);
        list()->scrollTo(index);
        return list()->visualRect(index).center();
    }

    // Item views take mouse events on their viewport, and pointOf() answers in the viewport's
    // coordinates, so the two belong together.
    void click(const QString &name, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, pointOf(name));
    }

    void doubleClick(const QString &name)
    {
        // What the window system sends: a click, then a press that is also a double-click.
        const QPoint point = pointOf(name);
        QWidget *viewport = list()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        QTest::mousePress(viewport, Qt::LeftButton, {}, point);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
    }

    void press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // The offscreen platform may take the activation away a moment after a popup or a
        // sheet has closed; the window gets it back, with its focus widget, as on a desktop.
        if (!QApplication::focusWidget()) {
            m_view->activateWindow();
            QApplication::setActiveWindow(m_view.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        }
        // The key goes to whatever widget has the focus, not to the list as such. A test that
        // means the list has to call focusList() first, and a shortcut is tried from where a user
        // would press it.
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    void focusList()
    {
        // A sheet or menu that closed may have taken the window's activation with it.
        m_view->activateWindow();
        QApplication::setActiveWindow(m_view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        // Comes after the activation on purpose: in an inactive window this would only note the
        // list as the window's focus widget, and hasFocus() would stay false until the window
        // became active.
        list()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(eventually([&] { return list()->hasFocus(); }));
    }

    // Takes the column's value as the header's section number. The click lands in the middle of
    // the section: one that starts at x 300 and is 100 wide is hit at 350, well away from the
    // edges, where a press could begin a resize instead of a sort.
    void clickHeader(EntryColumn column)
    {
        QHeaderView *header = list()->header();
        const int section = int(column);
        const QPoint point(
            header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
    }

    // Finds a dialog by type and object name among the window's descendants. Only a visible one
    // counts, because a closed sheet may still exist as a child when the next one opens. The
    // result is null when none is open, and the window keeps ownership.
    template<typename T> T *openDialog(const char *objectName) const
    {
        for (T *dialog : m_view->findChildren<T *>(QString::fromLatin1(objectName))) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Separators have no text and appear as empty strings, which is why the expected lists contain
    // "". With no menu open the result is an empty list, so a comparison fails cleanly instead of
    // dereferencing null.
    QStringList openMenuTexts() const
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList texts;
        if (!menu)
            return texts;
        for (QAction *action : menu->actions())
            texts.append(action->text());
        return texts;
    }

    void closeOpenMenu()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        // An open popup takes the keyboard, so its end is awaited before the list gets the focus
        // back.
        ASSERT_TRUE(eventually([] { return QApplication::activePopupWidget() == nullptr; }));
        focusList();
    }

    // Looks at the server's folder on disk, past the session and the listing, so it shows what
    // really happened there.
    bool onServer(const QString &name) const
    {
        return QFileInfo::exists(m_server.rootPath() + u'/' + name);
    }

    // Members are destroyed in reverse order, so the server goes first, then the window, and the
    // base class that supplied the window's environment last.
    std::unique_ptr<ContentView> m_view;
    // The kind matters: the date test needs a server that reports times to the second.
    FtpServerProcess m_server {FtpServerProcess::Kind::pyftpdlib};
    Site m_site;
};

TEST_F(FileListTest, ColumnsSortByTheClickedHeaderFoldersFirstAndTheChoiceIsKept)
{
    QHeaderView *header = list()->header();
    EXPECT_EQ(list()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    EXPECT_EQ(
        list()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Modified"));
    // Natural order in either case, accents beside their letter, the hidden file left out.
    EXPECT_EQ(shownNames(),
        names({"pub", "Zeta", "eclair.txt", "éclair.txt", "File1.txt", "file2.txt", "file10.txt"}));
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // The first click on another column sorts it in ascending order; a second click on the same
    // header turns the order round.
    clickHeader(EntryColumn::size);
    // The files run by size: 1, 3, 4, 10 and 2000 bytes. The folders stay in front and keep their
    // order by name.
    EXPECT_EQ(shownNames(),
        names({"pub", "Zeta", "File1.txt", "eclair.txt", "éclair.txt", "file10.txt", "file2.txt"}));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_TRUE(header->isSortIndicatorShown());
    clickHeader(EntryColumn::size);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Descending order reverses the folders among themselves, so Zeta now precedes pub, but it
    // does not move them below the files.
    EXPECT_EQ(shownNames(),
        names({"Zeta", "pub", "file2.txt", "file10.txt", "éclair.txt", "eclair.txt", "File1.txt"}));
    EXPECT_EQ(
        BrowserSettings::sortOrder(), (EntrySortOrder {EntryColumn::size, Qt::DescendingOrder}));

    // A window opened later starts with the order chosen last.
    m_view.reset();
    // The session is still connected, so the new window shows the same directory without another
    // connection, and only the saved order can explain how it is sorted.
    openWindow();
    EXPECT_EQ(list()->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(list()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(shownNames().first(), QStringLiteral("Zeta"));
    EXPECT_EQ(shownNames().last(), QStringLiteral("File1.txt"));
}

TEST_F(FileListTest, SizesAlignRightAndExactDatesShowTheirTimeToTheSecond)
{
    // The server (pyftpdlib) lists with MLSD: its times are exact, shown in the local zone
    // to the second and sorted by it, however old.
    const QDateTime recent = QDateTime::currentDateTime().addDays(-2);
    const QDateTime old(QDate(2019, 5, 4), QTime(10, 0, 27));
    // Keeps the hour of the moment two days ago but fixes the minutes and seconds, so the check
    // can look for ":30:15" without knowing the hour.
    ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/recent.txt"), "r",
        QDateTime(recent.date(), QTime(recent.time().hour(), 30, 15))));
    ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/old.txt"), "o", old));
    // 22 seconds before old.txt and within the same minute. A comparison by minutes would call the
    // two equal.
    ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/old too.txt"), "o",
        QDateTime(old.date(), QTime(10, 0, 5))));
    press(Qt::Key_F5);
    ASSERT_TRUE(eventually([&] { return shownNames().contains(QStringLiteral("old.txt")); }));
    RemoteEntryListModel *model = list()->entryModel();
    FileRow *row = list()->rowDelegate();
    // Looks the row up by name on each call, because row numbers change with every sort and
    // refresh.
    const auto modifiedOf = [model](const char *name) {
        return model->index(model->rowOfName(QString::fromUtf8(name)), int(EntryColumn::modified));
    };
    EXPECT_TRUE(row->dateText(modifiedOf("old.txt")).contains(u"10:00:27"))
        << row->dateText(modifiedOf("old.txt")).toStdString();
    EXPECT_TRUE(row->dateText(modifiedOf("old.txt")).contains(u"2019"));
    EXPECT_TRUE(row->dateText(modifiedOf("recent.txt")).contains(u":30:15"))
        << row->dateText(modifiedOf("recent.txt")).toStdString();
    const QString tip = row->dateToolTip(modifiedOf("old.txt"));
    EXPECT_TRUE(tip.contains(u"10:00:27")) << tip.toStdString();
    // The tooltip has to say more than the cell does, not repeat it.
    EXPECT_NE(tip, row->dateText(modifiedOf("old.txt")));
    // Seconds apart within one minute still sort apart.
    model->sort(int(EntryColumn::modified), Qt::AscendingOrder);
    EXPECT_LT(model->rowOfName(QStringLiteral("old too.txt")),
        model->rowOfName(QStringLiteral("old.txt")));
    model->sort(int(EntryColumn::modified), Qt::DescendingOrder);
    EXPECT_GT(model->rowOfName(QStringLiteral("old too.txt")),
        model->rowOfName(QStringLiteral("old.txt")));
    model->sort(int(EntryColumn::name), Qt::AscendingOrder);
    // Looked up after the sort by name; a row number taken earlier could point at another file by
    // now.
    const int file2 = model->rowOfName(QStringLiteral("file2.txt"));
    EXPECT_EQ(row->sizeText(model->index(file2, 1)), formatByteCount(2000));
    EXPECT_EQ(model->index(file2, 1).data(Qt::TextAlignmentRole).toInt(),
        int(Qt::AlignRight | Qt::AlignVCenter));
    // What the columns show, the accessibility layer reads (once the rows are laid out).
    ASSERT_TRUE(list()->visualRect(model->index(file2, 0)).isValid());
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface *cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    // The size and date come from the same source as the painted cells, so this checks that what
    // is read aloud agrees with what is drawn.
    const QStringList expected {
        QStringLiteral("file2.txt"), formatByteCount(2000), row->dateText(model->index(file2, 2))};
    for (int column = 0; column < 3; ++column) {
        // The listing is flat, so the model's row number also serves as the row in the accessible
        // table.
        QAccessibleInterface *cell = cells->cellAt(file2, column);
        ASSERT_NE(cell, nullptr) << column;
        EXPECT_EQ(cell->text(QAccessible::Name), expected[column]);
    }
}

TEST_F(FileListTest, SelectionByMouseAndKeysInTheHighlightColourSurvivesARefresh)
{
    focusList();
    click(QStringLiteral("file2.txt"));
    EXPECT_EQ(selectedNames(), names({"file2.txt"}));
    // Ctrl adds a row and makes it the starting point for a later Shift click.
    click(QStringLiteral("eclair.txt"), Qt::ControlModifier);
    EXPECT_EQ(selectedNames(), names({"eclair.txt", "file2.txt"}));
    // Shift extends from the last clicked row and keeps what Ctrl added before.
    click(QStringLiteral("Zeta"), Qt::ShiftModifier);
    // The rows are pub 0, Zeta 1, eclair.txt 2 and file2.txt 5. The range from the last clicked
    // row covers 2 up to 1, and file2.txt outside it stays selected from the first click.
    EXPECT_EQ(selectedNames(), names({"Zeta", "eclair.txt", "file2.txt"}));
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedNames(), shownNames());
    press(Qt::Key_Escape);
    EXPECT_TRUE(selectedNames().isEmpty());

    click(QStringLiteral("file10.txt"));
    click(QStringLiteral("eclair.txt"), Qt::ControlModifier);
    // The selected row is drawn in the desktop's highlight colour.
    const QImage image = list()->viewport()->grab().toImage();
    // The row clicked last with Ctrl is both current and selected, so its rectangle must show the
    // selection colour.
    const QRect rowRect = list()->visualRect(list()->currentIndex());
    // The active colour group is the right one to compare with, as the window was activated by
    // focusList(); an inactive window may use another highlight.
    const QColor highlight = list()->palette().color(QPalette::Active, QPalette::Highlight);
    // Samples 4 pixels in from the right edge, at half the height of the row, to hit the
    // background and not the file's name.
    const QColor drawn = image.pixelColor(list()->viewport()->width() - 4, rowRect.center().y());
    // The style shades its highlight by a step or two.
    EXPECT_LE(std::abs(drawn.red() - highlight.red()) + std::abs(drawn.green() - highlight.green())
            + std::abs(drawn.blue() - highlight.blue()),
        12)
        << drawn.name().toStdString() << " against " << highlight.name().toStdString();

    // A refresh that brings new names and drops none keeps the same names selected.
    ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/aaa.txt"), "a"));
    // The new names shift the rows: aaa.txt moves eclair.txt from 2 to 3, and together with
    // file3.txt it moves file10.txt from 6 to 8. A selection remembered by row number would now
    // sit on aaa.txt and file2.txt.
    ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/file3.txt"), "a"));
    press(Qt::Key_F5);
    ASSERT_TRUE(eventually([&] { return shownNames().contains(QStringLiteral("file3.txt")); }));
    EXPECT_EQ(selectedNames(), names({"eclair.txt", "file10.txt"}));
    EXPECT_EQ(currentName(), QStringLiteral("eclair.txt"));

    // Double-click still opens a folder; the next directory starts with nothing selected.
    doubleClick(QStringLiteral("pub"));
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));
    EXPECT_TRUE(selectedNames().isEmpty());
}

TEST_F(FileListTest, KeysOpenGoUpRefreshRenameDeleteAndJump)
{
    focusList();
    // Typing jumps to the next name starting with the letters, in any case.
    QTest::keyClicks(list(), QStringLiteral("fi"));
    // Both letters count as one search, so the first match is File1.txt, above file2.txt and
    // file10.txt, despite its capital.
    EXPECT_EQ(currentName(), QStringLiteral("File1.txt"));
    press(Qt::Key_Down);
    EXPECT_EQ(currentName(), QStringLiteral("file2.txt"));
    press(Qt::Key_PageDown);
    // All seven rows fit in the window, so one page down reaches the last row and one page up the
    // first.
    EXPECT_EQ(currentName(), QStringLiteral("file10.txt"));
    press(Qt::Key_PageUp);
    EXPECT_EQ(currentName(), QStringLiteral("pub"));

    // Return opens a folder; Backspace and Alt+Up go back up.
    press(Qt::Key_Return);
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));
    press(Qt::Key_Backspace);
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/"));
    click(QStringLiteral("pub"));
    // Enter is the keypad's key and has a code of its own, so it is tried separately from Return.
    press(Qt::Key_Enter);
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));
    press(Qt::Key_Up, Qt::AltModifier);
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/"));

    // Return on a file downloads it through the save dialog.
    click(QStringLiteral("file2.txt"));
    press(Qt::Key_Return);
    // Checks only which name the save dialog was offered.
    EXPECT_EQ(m_dialogs.proposedNames, names({"file2.txt"}));

    // F2 renames the current entry.
    press(Qt::Key_F2);
    auto *sheet = openDialog<RenameSheet>("RenameSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLineEdit *>()->text(), QStringLiteral("file2.txt"));
    // Rejected, so that file2.txt keeps its name for the steps that follow.
    sheet->reject();
    focusList();

    // The Menu key and Shift+F10 open the row's menu.
    press(Qt::Key_Menu);
    // The empty entry is the separator before the copy actions.
    EXPECT_EQ(openMenuTexts(),
        names({"Download…", "Delete", "Rename…", "Properties…", "", "Copy Path", "Copy Address"}));
    closeOpenMenu();
    press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(openMenuTexts(),
        names({"Download…", "Delete", "Rename…", "Properties…", "", "Copy Path", "Copy Address"}));
    closeOpenMenu();

    // F5 and Ctrl+R refresh.
    ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/new1.txt"), "n"));
    press(Qt::Key_F5);
    ASSERT_TRUE(eventually([&] { return shownNames().contains(QStringLiteral("new1.txt")); }));

    ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/new2.txt"), "n"));
    // Uses a second new file: new1.txt is already listed, so it could not show whether Ctrl+R did
    // anything.
    press(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return shownNames().contains(QStringLiteral("new2.txt")); }));

    // Delete asks once for the whole selection.
    click(QStringLiteral("new1.txt"));
    click(QStringLiteral("new2.txt"), Qt::ControlModifier);
    click(QStringLiteral("File1.txt"), Qt::ControlModifier);
    press(Qt::Key_Delete);
    auto *alert = openDialog<QMessageBox>("deleteAlert");
    // Expected as soon as the key event returns, since files alone need no counting on the server.
    // A selection with folders has to wait for its question.
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Delete 3 items?"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("This cannot be undone."));
    buttonWithText(alert, QStringLiteral("Delete"))->click();
    // The listing is awaited first and the disk is read afterwards, when all three removals have
    // had their time.
    ASSERT_TRUE(eventually([&] { return !shownNames().contains(QStringLiteral("File1.txt")); }));
    waitIdle();
    for (const char *name : {"new1.txt", "new2.txt", "File1.txt"})
        EXPECT_FALSE(onServer(QString::fromUtf8(name))) << name;
    // A file next to the deleted ones that was not selected must survive.
    EXPECT_TRUE(onServer(QStringLiteral("file2.txt")));

    // Ctrl+L edits the path.
    focusList();
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(bar()->isEditing());
    EXPECT_TRUE(bar()->pathField()->hasFocus());
    EXPECT_EQ(bar()->pathField()->text(), QStringLiteral("/"));
}

// A selection holding folders is counted first and goes with everything in its folders.
TEST_F(FileListTest, DeletingASelectionWithFoldersAsksWithTheTotalsAndDeletesTheTrees)
{
    // Gives the nested folder some content, so that the count has to go down more than one level.
    ASSERT_TRUE(writeFile(m_server.rootPath() + QStringLiteral("/pub/incoming/deep.txt"), "d"));
    focusList();
    click(QStringLiteral("pub"));
    click(QStringLiteral("Zeta"), Qt::ControlModifier);
    click(QStringLiteral("file10.txt"), Qt::ControlModifier);
    press(Qt::Key_Delete);
    QMessageBox *alert = nullptr;
    // The folders are counted over the connection before the question can be asked, hence the
    // wait. The lambda assigns the dialog it finds and returns it as the condition, so alert is
    // set once the wait succeeds.
    ASSERT_TRUE(
        eventually([&] { return (alert = openDialog<QMessageBox>("treeRemovalQuestion")); }));
    // The three items are the selected rows. Below them are pub/inner.txt and
    // pub/incoming/deep.txt, which are the 2 files, and pub/incoming, which is the 1 folder; Zeta
    // is empty and adds nothing.
    EXPECT_EQ(
        alert->text(), QStringLiteral("Delete 3 items and the 2 files in 1 folder they hold?"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("This cannot be undone."));
    EXPECT_EQ(openDialog<QMessageBox>("deleteAlert"), nullptr) << "one question only";
    buttonWithText(alert, QStringLiteral("Delete"))->click();

    ASSERT_TRUE(eventually([&] { return m_folderTransfers.batches().last().isFinished(); }));
    for (const char *name : {"pub", "Zeta", "file10.txt"})
        EXPECT_FALSE(onServer(QString::fromUtf8(name))) << name;
    // The listing that follows the deletion shows it.
    ASSERT_TRUE(eventually([&] { return !shownNames().contains(QStringLiteral("pub")); }));
    waitIdle();
    EXPECT_EQ(shownNames(), names({"eclair.txt", "éclair.txt", "File1.txt", "file2.txt"}));
    const QList<FolderBatchRow *> rows = pane()->folderBatches()->rows();
    ASSERT_EQ(rows.size(), 1);
    // The selected rows count along with what they held: 3 items, 2 files and 1 folder make 6.
    EXPECT_EQ(rows.first()->statusLabel()->text(), QStringLiteral("Deleted 6 entries"));
}

TEST_F(FileListTest, ARenamedEntryStaysSelectedUnderItsNewName)
{
    focusList();
    click(QStringLiteral("file2.txt"));
    press(Qt::Key_F2);
    auto *sheet = openDialog<RenameSheet>("RenameSheet");
    ASSERT_NE(sheet, nullptr);
    auto *field = sheet->findChild<QLineEdit *>();
    field->setText(QStringLiteral("renamed.txt"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return shownNames().contains(QStringLiteral("renamed.txt")); }));
    waitIdle();
    EXPECT_TRUE(onServer(QStringLiteral("renamed.txt")));
    // Waited for separately, because the new name may be listed before it is selected again.
    ASSERT_TRUE(eventually([&] { return !selectedNames().isEmpty(); }));
    EXPECT_EQ(selectedNames(), names({"renamed.txt"}));
    EXPECT_EQ(currentName(), QStringLiteral("renamed.txt"));
    // The size is still that of file2.txt, so the row shows the same file under its new name.
    EXPECT_EQ(
        pane()->statusLine()->text(), QStringLiteral("1 file selected, ") + formatByteCount(2000));
}

// Renaming onto a name the listing shows asks first; the default answer sends nothing.
TEST_F(FileListTest, RenamingOntoAListedNameAsksBeforeReplacingIt)
{
    const QString root = m_server.rootPath();
    // The refusal has to come first: it leaves both files as they were, and the second pass then
    // renames the same file2.txt for good.
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "replace" : "cancel");
        // Set before the key is pressed, because the question is asked and answered while the key
        // event is being handled.
        m_dialogs.confirmAnswer = agreed;
        // The list collects questions across passes, so it is emptied to let each pass expect
        // exactly one.
        m_dialogs.questions.clear();
        focusList();
        click(QStringLiteral("file2.txt"));
        press(Qt::Key_F2);
        auto *sheet = openDialog<RenameSheet>("RenameSheet");
        ASSERT_NE(sheet, nullptr);
        auto *field = sheet->findChild<QLineEdit *>();
        field->setText(QStringLiteral("file10.txt"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(m_dialogs.questions, QList<QString> {QStringLiteral("Replace \"file10.txt\"?")});
        waitIdle();
        EXPECT_EQ(onServer(QStringLiteral("file2.txt")), !agreed);
        // The sizes tell whose content is under the name: 10 bytes are the old file10.txt, 2000
        // bytes are file2.txt moved over it.
        EXPECT_EQ(QFileInfo(root + QStringLiteral("/file10.txt")).size(), agreed ? 2000 : 10);
    }
    EXPECT_FALSE(shownNames().contains(QStringLiteral("file2.txt")));
}

TEST_F(FileListTest, TabReachesEveryControlAndIconButtonsHaveAccessibleNames)
{
    m_store.add(Site(), {});
    // Below the root, so that the up button is enabled and can take the focus.
    m_session.navigate(QStringLiteral("/pub"));
    waitIdle();
    // New folder buttons are shown by their layout on a later turn of the event loop.
    ASSERT_TRUE(eventually([&] { return bar()->crumbButtons().last()->isVisible(); }));
    QList<QWidget *> reached;
    m_view->sitesPane()->findChild<QToolButton *>(QStringLiteral("addSite"))->setFocus();
    // Follows Tab until it comes back to a widget already seen, which closes the cycle. The limit
    // of 40 steps ends the loop even if no widget ever repeats.
    for (int step = 0; step < 40; ++step) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (reached.contains(focus))
            break;
        reached.append(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Only membership is checked, not the order in which Tab reaches these. The first folder
    // button stands for the row of them.
    const QList<QWidget *> expected {m_view->sitesPane()->list(), list(),
        static_cast<QWidget *>(bar()->upButton()), bar()->newFolderButton(), bar()->refreshButton(),
        bar()->crumbButtons().first(),
        m_view->findChild<QToolButton *>(QStringLiteral("disconnect"))};
    for (QWidget *widget : expected) {
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(reached.contains(widget)) << widget->objectName().toStdString();
    }

    int iconButtons = 0;
    for (QToolButton *button : m_view->findChildren<QToolButton *>()) {
        // A visible button without text shows only an icon, so its accessible name is all a screen
        // reader has to go on.
        if (!button->isVisible() || !button->text().isEmpty())
            continue;
        ++iconButtons;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
            << button->objectName().toStdString();
    }
    // Add, disconnect, up, new folder and refresh.
    EXPECT_GE(iconButtons, 5);
    QAccessibleInterface *files = QAccessible::queryAccessibleInterface(list());
    EXPECT_EQ(files->text(QAccessible::Name), QStringLiteral("Files"));
}

TEST_F(FileListTest, NewFolderFromTheKeyTheButtonAndTheEmptyAreaMenu)
{
    // The caller owns the menu. It is never shown; its actions are read and triggered directly.
    std::unique_ptr<QMenu> menu(list()->createEmptyAreaMenu());
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->text());
    EXPECT_EQ(texts, names({"New Folder…", "", "Upload Files…", "Upload Folder…"}));
    menu->actions().first()->trigger();
    auto *sheet = openDialog<NewFolderSheet>("NewFolderSheet");
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    bar()->newFolderButton()->click();
    // The rejected sheet may still exist, but openDialog() skips it as it is hidden, so this is
    // the one the button opened.
    sheet = openDialog<NewFolderSheet>("NewFolderSheet");
    ASSERT_NE(sheet, nullptr);
    sheet->reject();

    focusList();
    press(Qt::Key_F10);
    sheet = openDialog<NewFolderSheet>("NewFolderSheet");
    ASSERT_NE(sheet, nullptr);
    auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("name"));
    QAbstractButton *create = buttonWithText(sheet, QStringLiteral("Create"));
    // Blank names, names with a slash, and the two dot names that mean the folder itself and its
    // parent.
    for (const char *refused : {"", "   ", "/", "a/b", ".", ".."}) {
        field->setText(QString::fromUtf8(refused));
        EXPECT_FALSE(create->isEnabled()) << refused;
        // Return must not get round the disabled button: the sheet has to stay open.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(sheet->isVisible()) << refused;
    }
    // Blanks at the ends are dropped and the one inside is kept, so the folder becomes "made
    // here".
    field->setText(QStringLiteral("  made here "));
    EXPECT_TRUE(create->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    // Waits for the selection, which can only follow once the folder is made and the listing shows
    // it.
    ASSERT_TRUE(eventually([&] { return selectedNames() == names({"made here"}); }));
    EXPECT_TRUE(QFileInfo(m_server.rootPath() + QStringLiteral("/made here")).isDir());
    EXPECT_EQ(currentName(), QStringLiteral("made here"));
}

TEST_F(FileListTest, PathBarButtonsAndTypedPathsIncludingARefusedOne)
{
    EXPECT_FALSE(bar()->isEditing());
    // A click on the empty part of the folder buttons turns them into a field.
    QWidget *crumbs = bar()->findChild<QWidget *>(QStringLiteral("crumbs"));
    ASSERT_NE(crumbs, nullptr);
    QTest::mouseClick(
        crumbs, Qt::LeftButton, {}, QPoint(crumbs->width() - 5, crumbs->height() / 2));
    ASSERT_TRUE(bar()->isEditing());
    QTest::keyClick(bar()->pathField(), Qt::Key_Escape);
    EXPECT_FALSE(bar()->isEditing());

    focusList();
    press(Qt::Key_L, Qt::ControlModifier);
    bar()->pathField()->setText(QStringLiteral("/pub/incoming"));
    QTest::keyClick(bar()->pathField(), Qt::Key_Return);
    waitIdle();
    EXPECT_FALSE(bar()->isEditing());
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub/incoming"));
    // One button for the root and one for each folder on the way, so /pub/incoming gives three and
    // pub is at position 1.
    ASSERT_EQ(bar()->crumbButtons().size(), 3);
    EXPECT_EQ(bar()->crumbButtons().at(1)->text(), QStringLiteral("pub"));

    // A folder button goes to its folder.
    bar()->crumbButtons().at(1)->click();
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));

    // A relative path goes below the current folder.
    bar()->startEditing();
    bar()->pathField()->setText(QStringLiteral("incoming"));
    QTest::keyClick(bar()->pathField(), Qt::Key_Return);
    // The name is joined to /pub, the folder reached by the button before.
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub/incoming"));

    // Escape leaves the path as it was.
    bar()->startEditing();
    bar()->pathField()->setText(QStringLiteral("/"));
    QTest::keyClick(bar()->pathField(), Qt::Key_Escape);
    // Nothing was requested, so the path can be checked at once without waiting.
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub/incoming"));

    // A path the server refuses ends in the window's error alert; nothing moves, and the
    // field is back with what was typed, to be corrected.
    bar()->startEditing();
    bar()->pathField()->setText(QStringLiteral("no such folder"));
    QTest::keyClick(bar()->pathField(), Qt::Key_Return);
    // waitIdle() would fail here, since the refusal leaves the session with an error; the alert is
    // what shows that the answer has come.
    ASSERT_TRUE(eventually([&] { return m_view->errorAlert() != nullptr; }));
    EXPECT_EQ(m_view->errorAlert()->windowTitle(), QStringLiteral("Could Not Open Folder"));
    // The typed name appears joined to the current folder. Only the start is compared, up to the
    // reply code, because the rest is the server's own wording.
    EXPECT_TRUE(m_view->errorAlert()->text().startsWith(
        u"Could not open the folder /pub/incoming/no such folder: 550"))
        << m_view->errorAlert()->text().toStdString();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub/incoming"));
    ASSERT_TRUE(eventually([&] { return bar()->isEditing(); }));
    EXPECT_EQ(bar()->pathField()->text(), QStringLiteral("no such folder"));
    // The alert is closed first, and Escape then gives up the failed path. The three folder
    // buttons that come back still describe the folder that was open before.
    m_view->errorAlert()->done(QMessageBox::Ok);
    QTest::keyClick(bar()->pathField(), Qt::Key_Escape);
    EXPECT_EQ(bar()->crumbButtons().size(), 3);
}

TEST_F(FileListTest, TheKeyboardKeepsItsPlaceAfterATypedPathOrAFolderButton)
{
    // Return in the field hands the keyboard to the listing: Backspace goes up at once.
    focusList();
    press(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(bar()->pathField()->hasFocus());
    QTest::keyClicks(bar()->pathField(), QStringLiteral("/pub/incoming"));
    QTest::keyClick(bar()->pathField(), Qt::Key_Return);
    waitIdle();
    ASSERT_EQ(m_session.currentPath(), QStringLiteral("/pub/incoming"));
    // Asks the window for its focus widget, not the application: the answer stays valid even if
    // the window is not active at this moment.
    EXPECT_EQ(m_view->focusWidget(), list());
    press(Qt::Key_Backspace);
    waitIdle();
    EXPECT_EQ(m_session.currentPath(), QStringLiteral("/pub"));

    // A folder button pressed with Space is rebuilt; the button of the folder reached has
    // the keyboard, so Tab goes on from there.
    focusList();
    // Good only until the next change of folder, which rebuilds the buttons. After Space is
    // pressed the test asks the path bar again instead of using this pointer.
    QToolButton *root = bar()->crumbButtons().first();
    // Folder buttons read like the rest of the window; only the typed path is monospaced.
    for (const QToolButton *crumb : bar()->crumbButtons())
        EXPECT_EQ(crumb->font(), bar()->font()) << crumb->text().toStdString();
    // New folder buttons are shown by their layout on a later turn of the event loop.
    ASSERT_TRUE(eventually([&] { return root->isVisible(); }));
    root->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return root->hasFocus(); }));
    QTest::keyClick(root, Qt::Key_Space);
    waitIdle();
    ASSERT_EQ(m_session.currentPath(), QStringLiteral("/"));
    // At the root a single button is left, so the last one is the button of the folder reached.
    ASSERT_EQ(bar()->crumbButtons().size(), 1);
    EXPECT_EQ(m_view->focusWidget(), bar()->crumbButtons().last());
}

TEST_F(FileListTest, SeveralSelectedDownloadIntoOneFolderAndTheStatusLineCounts)
{
    QLabel *status = pane()->statusLine();
    // 2 folders and 5 files. The total covers the files listed here and leaves out the hidden file
    // and whatever is inside pub.
    EXPECT_EQ(status->text(), QStringLiteral("7 items (2 folders), ") + formatByteCount(2018));

    focusList();
    click(QStringLiteral("file2.txt"));
    click(QStringLiteral("file10.txt"), Qt::ControlModifier);
    EXPECT_EQ(status->text(), QStringLiteral("2 files selected, ") + formatByteCount(2010));
    // Folders are counted as folders; their size is not known from the listing.
    click(QStringLiteral("Zeta"), Qt::ControlModifier);
    click(QStringLiteral("pub"), Qt::ControlModifier);
    EXPECT_EQ(
        status->text(), QStringLiteral("2 folders and 2 files selected, ") + formatByteCount(2010));
    // Ctrl on a selected row takes it out again, which leaves pub, file2.txt and file10.txt for
    // the download below.
    click(QStringLiteral("Zeta"), Qt::ControlModifier);
    EXPECT_EQ(
        status->text(), QStringLiteral("1 folder and 2 files selected, ") + formatByteCount(2010));

    const int row = list()->entryModel()->rowOfName(QStringLiteral("file2.txt"));
    // The menu is made for one row, but that row belongs to the selection, so its actions cover
    // all three items.
    std::unique_ptr<QMenu> menu(list()->createRowMenu(list()->entryModel()->index(row, 0)));
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->text());
    EXPECT_EQ(texts, names({"Download 3 Items…", "Delete 3 Items"}));

    QTemporaryDir local;
    // Set before the action is triggered, because the folder is asked for during the trigger.
    m_dialogs.folderAnswer = local.path();
    menu->actions().first()->trigger();
    EXPECT_EQ(m_dialogs.folderQuestions, 1);
    // A folder among them goes whole: one batch with every file below it.
    ASSERT_EQ(m_folderTransfers.batches().size(), 1);
    // The files are written while the event loop runs, so the batch must be finished before
    // anything is read from the local folder.
    ASSERT_TRUE(eventually([&] { return m_folderTransfers.batches().first().isFinished(); }));
    EXPECT_EQ(m_folderTransfers.batches().first().state, TransferBatch::State::completed);
    // One transfer for each file: file2.txt, file10.txt and pub/inner.txt. The empty folder
    // pub/incoming needs none, yet it has to exist locally, as checked below.
    EXPECT_EQ(m_transfers.transfers().size(), 3);
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("file2.txt"))), QByteArray(2000, 'x'));
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("file10.txt"))), QByteArray(10, 'x'));
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("pub/inner.txt"))), QByteArray(6, 'x'));
    EXPECT_TRUE(QFileInfo(local.filePath(QStringLiteral("pub/incoming"))).isDir());

    focusList();
    press(Qt::Key_Escape);
    EXPECT_EQ(status->text(), QStringLiteral("7 items (2 folders), ") + formatByteCount(2018));
}

// The size the row gave goes with the download, which still arrives whole.
TEST_F(FileListTest, ADownloadCarriesTheListedSize)
{
    QTemporaryDir local;
    // A name other than the one on the server, so the file read at the end can only be there
    // because the dialog's answer was followed.
    m_dialogs.answer = local.filePath(QStringLiteral("saved.txt"));
    focusList();
    click(QStringLiteral("file2.txt"));
    press(Qt::Key_Return);
    // The save dialog is answered within the key event, so the transfer is already in the list
    // here, though not yet done.
    ASSERT_EQ(m_transfers.transfers().size(), 1);
    // 2000 is the size of file2.txt as its row in the listing gives it.
    EXPECT_EQ(m_transfers.transfers().first().listedSize, std::optional<qint64>(2000));
    ASSERT_TRUE(eventually([&] { return m_transfers.transfers().first().isFinished(); }));
    EXPECT_EQ(m_transfers.transfers().first().status, Transfer::Status::completed);
    EXPECT_EQ(readFile(*m_dialogs.answer), QByteArray(2000, 'x'));
}

TEST_F(FileListTest, HiddenFilesShowOnlyWhenAskedFor)
{
    EXPECT_FALSE(shownNames().contains(QStringLiteral(".hidden")));
    // The file is on the server all along, so only this setting can make it appear. The change may
    // need the event loop to reach the list, so both directions are awaited.
    m_session.setShowsHiddenFiles(true);
    ASSERT_TRUE(eventually([&] { return shownNames().contains(QStringLiteral(".hidden")); }));
    m_session.setShowsHiddenFiles(false);
    ASSERT_TRUE(eventually([&] { return !shownNames().contains(QStringLiteral(".hidden")); }));
}

} // namespace
