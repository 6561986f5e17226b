/*
 * Opens the rename sheet, and in the last two tests the new folder sheet, on a plain parent widget
 * and works them through their own field and buttons. The tests find the child widgets, type or
 * set a name, press a key or click, then read back what the sheet shows and what renameRequested
 * carried. The sheets are created with new and owned by the stack window that is their parent, so
 * each test cleans up when that window goes out of scope. Tests that measure size or focus show
 * the window first and wait until the sheet is exposed.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "remote/remoteentry.h"
#include "support/qtprinters.h"
#include "ui/browser/newfoldersheet.h"
#include "ui/browser/renamesheet.h"
#include "ui/uitesthelpers.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// Searches all descendants for an exact label match and returns the first one, or nullptr when no
// button carries that text.
QPushButton *button(QWidget &sheet, const QString &text)
{
    for (QPushButton *candidate : sheet.findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// One row of the table below. The button state and the outcome are separate fields because they
// can disagree: "a.txt" with trailing spaces enables Rename, yet asks for nothing.
struct RenameCase
{
    const char *label;
    QString typed;
    bool enabled;
    std::optional<QString> renamedTo; // nothing: the sheet stays open and nothing is asked
};

// The rows pin down two stages. Rename is enabled when the raw text is not empty and differs from
// the current name, while trimming happens only on confirming. So "a.txt" plus two spaces is
// enabled, trims back to "a.txt", and the sheet stays open without a request; a tab, "c.txt" and a
// no-break space ask for "c.txt".
TEST(RenameSheetTest, EnableRuleAndTrimming)
{
    // Built from its code point because a no-break space in a literal would look like an ordinary
    // one.
    const QString nbsp = QString(QChar(0x00A0));
    const RenameCase cases[] = {
        {"unchanged", QStringLiteral("a.txt"), false, std::nullopt},
        {"empty", QString(), false, std::nullopt},
        {"new name", QStringLiteral("b.txt"), true, QStringLiteral("b.txt")},
        {"trailing spaces trim back", QStringLiteral("a.txt  "), true, std::nullopt},
        {"only spaces", QStringLiteral("   "), true, std::nullopt},
        {"tab and no-break space trimmed", QStringLiteral("\tc.txt") + nbsp, true,
            QStringLiteral("c.txt")},
        {"line break is not white space", QStringLiteral("d.txt\n"), true,
            QStringLiteral("d.txt\n")},
        {"case differs", QStringLiteral("A.txt"), true, QStringLiteral("A.txt")},
        {"slash passed on", QStringLiteral("sub/a.txt"), true, QStringLiteral("sub/a.txt")},
    };
    // Each row gets its own window and sheet, since a confirmed rename closes the sheet.
    for (const RenameCase &c : cases) {
        SCOPED_TRACE(c.label);
        QWidget window;
        auto *sheet = new RenameSheet(QStringLiteral("a.txt"), RemoteEntry::Kind::file, &window);
        // open() shows the sheet and returns at once, where exec() would block the test in a
        // nested event loop.
        sheet->open();
        auto *field = sheet->findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("a.txt"));
        EXPECT_EQ(field->placeholderText(), QStringLiteral("Name"));
        QPushButton *rename = button(*sheet, QStringLiteral("Rename"));
        ASSERT_NE(rename, nullptr);
        EXPECT_FALSE(rename->isEnabled());

        // setText() emits textChanged but not textEdited, so the enabled state has to follow
        // changes made by code as well as typing.
        field->setText(c.typed);
        EXPECT_EQ(rename->isEnabled(), c.enabled);
        QSignalSpy requested(sheet, &RenameSheet::renameRequested);
        // Return goes to the field in the disabled rows too; there it must neither ask for a
        // rename nor close the sheet.
        QTest::keyClick(field, Qt::Key_Return);
        if (c.renamedTo) {
            // Has to stop the test on failure, because the next line reads the first recorded
            // emission.
            ASSERT_EQ(requested.count(), 1);
            EXPECT_EQ(requested.at(0).at(0).toString(), *c.renamedTo);
            EXPECT_FALSE(sheet->isVisible());
        } else {
            EXPECT_EQ(requested.count(), 0);
            EXPECT_TRUE(sheet->isVisible());
            // Return and the button must refuse alike. With the button disabled, click() does
            // nothing, so the second attempt only tells something in the enabled rows.
            if (c.enabled) {
                rename->click();
                EXPECT_EQ(requested.count(), 0);
                EXPECT_TRUE(sheet->isVisible());
            }
        }
    }
}

TEST(RenameSheetTest, CancelClosesWithoutRenamingAndButtonsAreNotDefault)
{
    QWidget window;
    auto *sheet = new RenameSheet(QStringLiteral("a.txt"), RemoteEntry::Kind::file, &window);
    sheet->open();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // Push buttons inside a QDialog are autoDefault unless told otherwise, and the dialog could
    // then press one of them on Return by itself.
    for (QPushButton *b : sheet->findChildren<QPushButton *>()) {
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
    QSignalSpy requested(sheet, &RenameSheet::renameRequested);
    // A name that could be renamed to is entered first, so that Cancel is the only reason no
    // request is made.
    sheet->findChild<QLineEdit *>()->setText(QStringLiteral("b.txt"));
    button(*sheet, QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(requested.count(), 0);
}

TEST(RenameSheetTest, FixedWidthAndTheNameSelectedSoTypingReplacesIt)
{
    using Kind = RemoteEntry::Kind;
    // For a file the selection ends before the last dot, unless that dot is the first or last
    // character; a directory name is selected whole. In "archive.tar.gz" the last dot is at index
    // 11, so characters 0 to 10, "archive.tar", are selected and typing "b" leaves "b.gz".
    const struct
    {
        const char *label;
        QString name;
        Kind kind;
        QString selected;
        QString afterTyping; // after typing "b"
    } cases[] = {
        {"file", QStringLiteral("report.txt"), Kind::file, QStringLiteral("report"),
            QStringLiteral("b.txt")},
        {"last extension only", QStringLiteral("archive.tar.gz"), Kind::file,
            QStringLiteral("archive.tar"), QStringLiteral("b.gz")},
        {"file without extension", QStringLiteral("README"), Kind::file, QStringLiteral("README"),
            QStringLiteral("b")},
        {"hidden file", QStringLiteral(".profile"), Kind::file, QStringLiteral(".profile"),
            QStringLiteral("b")},
        {"name ending in a dot", QStringLiteral("notes."), Kind::file, QStringLiteral("notes."),
            QStringLiteral("b")},
        {"directory keeps its dot", QStringLiteral("v1.2"), Kind::directory, QStringLiteral("v1.2"),
            QStringLiteral("b")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QWidget window;
        window.show();
        auto *sheet = new RenameSheet(c.name, c.kind, &window);
        sheet->open();
        // Geometry and focus are settled only once the sheet is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        EXPECT_EQ(sheet->width(), 320);
        const auto *prompt = sheet->findChild<QLabel *>(QStringLiteral("prompt"));
        // Less than two line spacings means that the prompt has not wrapped at this width.
        EXPECT_LT(prompt->height(), 2 * prompt->fontMetrics().lineSpacing());

        auto *field = sheet->findChild<QLineEdit *>();
        // Focus arrives with window activation, which is asynchronous, so it is waited for instead
        // of checked once.
        ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
        EXPECT_EQ(field->selectedText(), c.selected);
        QAccessibleTextInterface *text
            = QAccessible::queryAccessibleInterface(field)->textInterface();
        ASSERT_NE(text, nullptr);
        // If the call left these at -1, mid() would return an empty string and the comparison
        // would fail. For "report.txt" the expected offsets are 0 and 6, the end being exclusive.
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(c.name.mid(start, end - start), c.selected);

        // Without a modifier the key types a lower-case "b", which replaces just the selected
        // part.
        QTest::keyClick(field, Qt::Key_B);
        EXPECT_EQ(field->text(), c.afterTyping);
    }
}

TEST(RenameSheetTest, TheFieldTellsTheAccessibilityLayerWhatItRenames)
{
    // The prompt is a label Tab never reaches: the field itself says what it is for.
    QWidget window;
    window.show();
    auto *sheet = new RenameSheet(QStringLiteral("report.txt"), RemoteEntry::Kind::file, &window);
    sheet->open();
    auto *field = sheet->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(accessible, nullptr);
    // The accessible name stays general, while the description repeats the prompt's sentence with
    // the current name in it.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("New name"));
    EXPECT_EQ(accessible->text(QAccessible::Description),
        QStringLiteral("Enter a new name for \"report.txt\""));
}

// The name is 19 characters repeated 8 times, 152 in all, which cannot fit on one line of a 320
// pixel sheet. The width must hold, so the extra lines have to become height.
TEST(RenameSheetTest, ALongNameWrapsAndTheSheetGrowsTaller)
{
    QWidget window;
    window.show();
    auto *sheet = new RenameSheet(
        QStringLiteral("a rather long name ").repeated(8), RemoteEntry::Kind::file, &window);
    sheet->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->width(), 320);
    const auto *prompt = sheet->findChild<QLabel *>(QStringLiteral("prompt"));
    EXPECT_GE(prompt->height(), 2 * prompt->fontMetrics().lineSpacing());
    // A direct child's geometry is in the sheet's coordinates, so a child reaching past the
    // rectangle would be cut off.
    for (const QWidget *child : sheet->findChildren<QWidget *>())
        EXPECT_TRUE(sheet->rect().contains(child->geometry())) << child->metaObject()->className();
}

// The sheet is never opened here, as only the label's properties are read.
TEST(RenameSheetTest, PromptShowsAMarkupNameLiterally)
{
    QWidget window;
    const QString name = QStringLiteral("<b>x</b><img src=/etc/passwd>");
    auto *sheet = new RenameSheet(name, RemoteEntry::Kind::file, &window);
    const auto *prompt = sheet->findChild<QLabel *>(QStringLiteral("prompt"));
    ASSERT_NE(prompt, nullptr);
    // QLabel's default format guesses whether text is rich; this name would then be rendered as
    // markup instead of shown as typed.
    EXPECT_EQ(prompt->textFormat(), Qt::PlainText);
    EXPECT_EQ(prompt->text(), QStringLiteral("Enter a new name for \"") + name + u'"');
}

TEST(NewFolderSheetTest, TheFieldReadsOutWhyANameIsRefused)
{
    // An empty name is no problem to explain, so it expects an empty reason just like "fine".
    const struct
    {
        QString typed;
        QString problem;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("a/b"), QStringLiteral("A folder name cannot contain \"/\".")},
        {QStringLiteral(".."), QStringLiteral("\".\" and \"..\" are not folder names.")},
        {QStringLiteral("fine"), QString()},
    };
    QWidget window;
    window.show();
    auto *sheet = new NewFolderSheet(&window);
    sheet->open();
    auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("name"));
    auto *problem = sheet->findChild<QLabel *>(QStringLiteral("problem"));
    ASSERT_TRUE(field && problem);
    // Fetched once and reused for all rows, so the description has to follow the field's state and
    // not stay as it was at this point.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Folder name"));
    // From a refused name back to an empty field as well: the old reason must not linger.
    for (const QString &before : {QString(), QStringLiteral("/")}) {
        for (const auto &c : cases) {
            SCOPED_TRACE((before + QStringLiteral(" then ") + c.typed).toStdString());
            // Starting from "/" puts a reason in the label, which the empty and "fine" rows must
            // clear and the ".." row must replace.
            field->setText(before);
            field->setText(c.typed);
            EXPECT_EQ(problem->text(), c.problem);
            // The reason fits: the sheet grows and shrinks with it.
            EXPECT_GE(sheet->height(), sheet->layout()->totalHeightForWidth(sheet->width()));
            // Without a reason the accessibility layer falls back to the placeholder.
            EXPECT_EQ(accessible->text(QAccessible::Description),
                c.problem.isEmpty() ? field->placeholderText() : c.problem);
        }
    }
}

// Both sheets are titled by what they do and keep their width, so the title is not cut short.
TEST(SheetTitleTest, SheetsAreTitledAndKeepTheirWidth)
{
    QWidget window;
    window.show();
    // Held as QDialog pointers so that one loop can serve both types. The second sheet is opened
    // while the first is still open on the same window.
    const QList<std::pair<QDialog *, QString>> sheets {
        {new NewFolderSheet(&window), QStringLiteral("New Folder")},
        {new RenameSheet(QStringLiteral("notes.txt"), RemoteEntry::Kind::file, &window),
            QStringLiteral("Rename")},
    };
    for (const auto &[sheet, title] : sheets) {
        sheet->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        EXPECT_EQ(sheet->windowTitle(), title);
        EXPECT_EQ(sheet->width(), 320) << title.toStdString();
    }
}

} // namespace
