/*
 * Opens the real save dialog twice on one window, cancelling it the first time and confirming it
 * the second, and checks that the callback runs exactly once per round, after the dialog is
 * answered.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include "ui/dialogprovider.h"

using namespace Orvanta;

namespace {

// Skips hidden dialogs, so one that was answered in an earlier round but is still a child of the
// window is not mistaken for the current one.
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
    QTemporaryDir directory;
    QWidget window;
    window.show();
    StandardDialogProvider provider;

    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        // An empty optional is both the starting value and the answer for a cancelled dialog; only
        // the call count tells the two apart.
        int calls = 0;
        std::optional<QString> answer;
        provider.chooseSaveLocation(
            &window, QStringLiteral("a_b.txt"), [&](std::optional<QString> path) {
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
        EXPECT_TRUE(dialog->selectedFiles().constFirst().endsWith(u"/a_b.txt"));

        if (confirm) {
            const QString target = directory.filePath(QStringLiteral("chosen.bin"));
            dialog->setDirectory(directory.path());
            dialog->selectFile(target);
            // QFileDialog makes accept() protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
            ASSERT_EQ(calls, 1);
            EXPECT_EQ(answer, target);
        } else {
            dialog->reject();
            ASSERT_EQ(calls, 1);
            EXPECT_FALSE(answer.has_value());
        }
    }
}

} // namespace
