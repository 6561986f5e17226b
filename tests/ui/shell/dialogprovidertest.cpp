/*
 * Checks the dialog provider through the real QFileDialogs it opens: their modality, mode, title
 * and start folder, and the answer given to the caller's callback. A choose call returns while its
 * dialog is still open, so the tests find the dialog among the window's children, fill it in,
 * accept or reject it and then read what the callback stored. The folder used last is shared by
 * the save, folder and file dialogs, which makes the order of steps in the second test matter.
 * Temporary settings are in place before a provider is made.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/testfiles.h"
#include "ui/shell/dialogprovider.h"
#include "ui/uitesthelpers.h"

using namespace Orvanta;

namespace {

// Dialogs that are not visible are passed over, as one that was answered earlier may still be a
// child of the window. The result is null when none is open, which the tests check before using
// it.
QFileDialog *openFileDialog(QWidget &window)
{
    for (QFileDialog *dialog : window.findChildren<QFileDialog *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST(StandardDialogProviderTest, SaveDialogIsWindowModalProposesTheNameAndReportsTheAnswer)
{
    Orvanta::Testing::TemporarySettings settings;
    QTemporaryDir directory;
    QWidget window;
    window.show();
    StandardDialogProvider provider;

    // Both rounds use one provider and one window, so the second also shows that a cancelled
    // dialog does not stand in the way of the next.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        int calls = 0;
        std::optional<QString> answer;
        provider.chooseSaveLocation(
            &window, QStringLiteral("a_b.txt"), [&](const std::optional<QString> &path) {
                ++calls;
                answer = path;
            });
        // The dialog is open and the call has returned: nothing waits in a nested loop.
        QFileDialog *dialog = openFileDialog(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        ASSERT_FALSE(dialog->selectedFiles().isEmpty());
        // Just the end is compared, because the folder in front of the name depends on where the
        // dialog starts.
        EXPECT_TRUE(dialog->selectedFiles().constFirst().endsWith(u"/a_b.txt"));

        if (confirm) {
            const QString target = directory.filePath(QStringLiteral("chosen.bin"));
            dialog->setDirectory(directory.path());
            dialog->selectFile(target);
            // accept() is protected in QFileDialog and public in QDialog. It is virtual, so the
            // call through the base class still runs the file dialog's own version.
            static_cast<QDialog *>(dialog)->accept();
            ASSERT_EQ(calls, 1);
            EXPECT_EQ(answer, target);
        } else {
            dialog->reject();
            // Cancelling calls back too, exactly once and without a value, so a caller can tell it
            // from a chosen path and is not left waiting.
            ASSERT_EQ(calls, 1);
            EXPECT_FALSE(answer.has_value());
        }
    }
}

TEST(StandardDialogProviderTest, DialogsStartInTheDownloadFolderThenInTheFolderUsedLast)
{
    Orvanta::Testing::TemporarySettings settings;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Made first if need be, because a download folder that does not exist is not used as the
    // start; the last test covers that case.
    ASSERT_TRUE(QDir().mkpath(downloads));
    QTemporaryDir saved;
    QTemporaryDir chosen;
    QWidget window;
    window.show();
    StandardDialogProvider provider;
    std::optional<QString> answer;
    const auto remember = [&](const std::optional<QString> &path) { answer = path; };

    provider.chooseSaveLocation(&window, QStringLiteral("a.txt"), remember);
    QFileDialog *dialog = openFileDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(downloads).absolutePath());
    dialog->setDirectory(saved.path());
    dialog->selectFile(saved.filePath(QStringLiteral("a.txt")));
    // Accepting saved/a.txt must make "saved" the remembered folder, the one that holds the file.
    // The next dialog is of the other kind and has to start there.
    static_cast<QDialog *>(dialog)->accept();
    ASSERT_TRUE(answer.has_value());

    provider.chooseFolder(&window, QStringLiteral("Download to Folder"), remember);
    dialog = openFileDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Download to Folder"));
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(saved.path()).absolutePath());
    dialog->setDirectory(chosen.path());
    dialog->selectFile(chosen.path());
    static_cast<QDialog *>(dialog)->accept();
    ASSERT_TRUE(answer.has_value());
    // Both sides go through QDir, so a trailing slash or a similar difference in spelling does not
    // count.
    EXPECT_EQ(QDir(*answer).absolutePath(), QDir(chosen.path()).absolutePath());

    // A cancelled dialog leaves the remembered folder as it was.
    provider.chooseSaveLocation(&window, QStringLiteral("b.txt"), remember);
    dialog = openFileDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(chosen.path()).absolutePath());
    dialog->reject();
    // The variable still held the folder chosen in the step before, so its being empty shows that
    // the cancel did call back.
    EXPECT_FALSE(answer.has_value());
    provider.chooseFolder(&window, QStringLiteral("Download to Folder"), remember);
    dialog = openFileDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(chosen.path()).absolutePath());
    dialog->reject();

    // The files of an upload are looked for there too, and where they were is remembered.
    QTemporaryDir sources;
    const QString first = sources.filePath(QStringLiteral("a.txt"));
    const QString second = sources.filePath(QStringLiteral("b.txt"));
    // A dialog in ExistingFiles mode accepts only files that exist, so both are written before
    // they are selected.
    ASSERT_TRUE(
        Orvanta::Testing::writeFile(first, "a") && Orvanta::Testing::writeFile(second, "b"));
    QStringList files;
    provider.chooseFiles(&window, QStringLiteral("Upload Files"),
        [&](const QStringList &chosenFiles) { files = chosenFiles; });
    dialog = openFileDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Upload Files"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(chosen.path()).absolutePath());
    dialog->setDirectory(sources.path());
    // Several names are passed as quoted strings with spaces between them, the form the dialog's
    // own name field uses for a multiple selection.
    dialog->selectFile(QStringLiteral("\"a.txt\" \"b.txt\""));
    static_cast<QDialog *>(dialog)->accept();
    // The order of the selection is not under test, so the names are sorted to match first and
    // second, which differ only in a.txt and b.txt.
    files.sort();
    EXPECT_EQ(files, (QStringList {first, second}));
    provider.chooseFolder(&window, QStringLiteral("Upload Folder"), remember);
    dialog = openFileDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(sources.path()).absolutePath());
    dialog->reject();
}

TEST(StandardDialogProviderTest, WithoutADownloadFolderDialogsStartAtHome)
{
    Orvanta::Testing::TemporarySettings settings;
    // A home with no download folder in it, as on a desktop where none was ever made.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    // Qt looks up the user's folders in a file below the configuration directory. With that
    // directory pointed into the empty home there is no such file, and Qt falls back to a default
    // below HOME.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    // Runs on every way out of the test, a failed assert included, and after the window and the
    // provider declared below are gone. A variable that was not set before, for which qgetenv()
    // returns a null array, is removed again and not left set to nothing.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    ASSERT_FALSE(downloads.isEmpty());
    ASSERT_FALSE(QFileInfo::exists(downloads)) << downloads.toStdString();
    // A dialog without a usable folder could open in the current directory, so the home has to be
    // a different one for the checks below to tell the two apart.
    ASSERT_NE(QDir::currentPath(), QDir(home.path()).absolutePath());

    QWidget window;
    window.show();
    StandardDialogProvider provider;
    provider.chooseSaveLocation(
        &window, QStringLiteral("a.txt"), [](const std::optional<QString> &) {});
    QFileDialog *dialog = openFileDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(),
        QDir(home.path()).absolutePath().toStdString());
    dialog->reject();
    provider.chooseFolder(
        &window, QStringLiteral("Upload Folder"), [](const std::optional<QString> &) {});
    dialog = openFileDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(),
        QDir(home.path()).absolutePath().toStdString());
    dialog->reject();
}

} // namespace
