/*
 * Checks how desktop entries are found and how their Exec lines become commands. One test runs a
 * table of Exec lines through commandFor; the other writes entries into two temporary folders and
 * lets forTypes read them. Neither starts an application.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "editing/desktopapplications.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::DesktopApplications;
using Orvanta::Testing::writeFile;

namespace {

TEST(DesktopApplicationsTest, TheFileIsAlwaysOneArgumentOfItsOwn)
{
    // A name from the server: spaces, a shell's characters, a leading dash in the name.
    const QString path = QStringLiteral("/cache/Orvanta/Editing/X/-rf; rm *.txt");
    struct Case
    {
        const char *exec;
        QStringList command;
    };
    // %U gives an encoded file URL, %f and %F the plain path. A line with none of them gets the
    // path added at the end, %i, %c and %k vanish, and an empty line gives an empty command rather
    // than the bare path.
    const Case cases[] = {
        {"gedit %U",
            {QStringLiteral("gedit"),
                QStringLiteral("file:///cache/Orvanta/Editing/X/-rf;%20rm%20*.txt")}},
        {"kate -b %f", {QStringLiteral("kate"), QStringLiteral("-b"), path}},
        {"\"/opt/my editor/ed\" --new",
            {QStringLiteral("/opt/my editor/ed"), QStringLiteral("--new"), path}},
        {"vim %i %c %k %F", {QStringLiteral("vim"), path}},
        {"printf 100%%", {QStringLiteral("printf"), QStringLiteral("100%"), path}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commandFor(QString::fromUtf8(c.exec), path), c.command) << c.exec;
}

TEST(DesktopApplicationsTest, FindsTheShownApplicationsOfTheTypeWithEarlierFoldersFirst)
{
    QTemporaryDir home;
    QTemporaryDir system;
    // The translated name and the action group are decoys: the search must report neither "Anders"
    // nor "Hidden". Extra keys go before the action group, since a key belongs to the group above
    // it.
    const auto entry = [](const char *name, const char *types, const char *extra = "") {
        return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nName[de]=Anders\n"
            + "Exec=" + name + " %f\nMimeType=" + types + "\n" + extra
            + "[Desktop Action new]\nName=Hidden\n";
    };
    ASSERT_TRUE(
        writeFile(home.filePath(QStringLiteral("editor.desktop")), entry("Mine", "text/plain;")));
    ASSERT_TRUE(writeFile(home.filePath(QStringLiteral("kde/writer.desktop")),
        entry("Writer", "text/x-csrc;text/plain")));
    ASSERT_TRUE(writeFile(home.filePath(QStringLiteral("quiet.desktop")),
        entry("Quiet", "text/plain;", "NoDisplay=true\n")));
    // Hidden by the entry of the same id in the first folder.
    ASSERT_TRUE(writeFile(
        system.filePath(QStringLiteral("editor.desktop")), entry("System", "text/plain;")));
    ASSERT_TRUE(writeFile(
        system.filePath(QStringLiteral("viewer.desktop")), entry("Viewer", "image/png;")));
    ASSERT_TRUE(writeFile(system.filePath(QStringLiteral("another.desktop")),
        entry("Another", "text/html;text/plain;")));

    const QList<Application> found
        = forTypes({QStringLiteral("text/plain")}, {home.path(), system.path()});
    QStringList names;
    QStringList ids;
    for (const Application &application : found) {
        names << application.name;
        ids << application.id;
    }
    // Sorted by name, not by folder: "Another" comes from the second folder.
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("Another"), QStringLiteral("Mine"), QStringLiteral("Writer")}));
    // A subfolder becomes part of the id, so kde/writer.desktop turns into kde-writer.desktop.
    EXPECT_EQ(ids,
        (QStringList {QStringLiteral("another.desktop"), QStringLiteral("editor.desktop"),
            QStringLiteral("kde-writer.desktop")}));
    // The line still holds its %f here; commandFor is what replaces it.
    EXPECT_EQ(found.at(1).exec, QStringLiteral("Mine %f"));
}

} // namespace
