#include <chrono>
#include <cstdio>
#include <functional>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "editing/copywatcher.h"
#include "editing/standineditor.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace std::chrono_literals;

namespace {

struct SaveStyle
{
    const char *name;
    /// Saves @p text into @p path; true on success.
    std::function<bool(const QString &path, const QByteArray &text)> save;
};

bool writeInPlace(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool writeNewAndRename(const QString &path, const QByteArray &text)
{
    const QString fresh = path + QStringLiteral(".new");
    return writeInPlace(fresh, text)
        && std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData())
        == 0;
}

bool removeThenWrite(const QString &path, const QByteArray &text)
{
    return QFile::remove(path) && writeInPlace(path, text);
}

bool sedSave(const QString &path, const QByteArray &text)
{
    // Same length as before: only the times and the inode tell the save.
    return saveLikeSed(path, QStringLiteral("s/.*/%1/").arg(QString::fromLatin1(text)));
}

class CopyWatcherTest : public testing::TestWithParam<SaveStyle>
{
};

// Every save is seen, also after the file the watcher held was replaced by one before.
TEST_P(CopyWatcherTest, SeesEverySaveOfTheCopy)
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("page.html"));
    ASSERT_TRUE(writeFile(copy, "one\n"));
    CopyWatcher watcher(copy, 50ms);
    QSignalSpy saved(&watcher, &CopyWatcher::saved);

    for (const char *text : {"two", "six", "ten"}) {
        const qsizetype before = saved.count();
        ASSERT_TRUE(GetParam().save(copy, text)) << text;
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == before + 1; }, 20000))
            << "save \"" << text << "\" was not seen";
    }
}

INSTANTIATE_TEST_SUITE_P(SaveStyles, CopyWatcherTest,
    testing::Values(SaveStyle {"inPlace", writeInPlace},
        SaveStyle {"newFileRenamedOver", writeNewAndRename}, SaveStyle {"sedInPlace", sedSave},
        SaveStyle {"removedThenWritten", removeThenWrite}),
    [](const testing::TestParamInfo<SaveStyle> &info) { return info.param.name; });

TEST(CopyWatcherDelayTest, SavesInQuickSuccessionMakeOneSignal)
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(copy, "a\n"));
    // Long beside the few milliseconds each step below takes.
    CopyWatcher watcher(copy, 1500ms);
    QSignalSpy saved(&watcher, &CopyWatcher::saved);

    // Each save is seen before the next comes, so the delay restarts three times.
    for (const char *text : {"b", "c", "d"}) {
        const CopyWatcher::Signature before = watcher.lastSignature();
        ASSERT_TRUE(saveLikeSed(copy, QStringLiteral("s/.*/%1/").arg(QLatin1String(text))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.lastSignature() != before; }, 20000));
        EXPECT_TRUE(watcher.isWaiting());
        EXPECT_EQ(saved.count(), 0);
    }
    ASSERT_TRUE(saved.wait(20000));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(watcher.isWaiting());
    EXPECT_EQ(readFile(copy), "d\n");
}

} // namespace
