// What the preview's ticks make of a plan: the files, the folders they need and the deletions.
#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include "support/qtprinters.h"
#include "sync/syncpreviewmodel.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

namespace {

using Group = SyncPreviewModel::Group;

SyncPlan examplePlan()
{
    SyncPlan plan;
    plan.direction = SyncDirection::upload;
    const auto item = [](const QString &path, SyncItem::Kind kind, bool isFolder = false) {
        return SyncItem {path, kind, isFolder, 3, 3, {}};
    };
    plan.items = {item(u"a/one.txt"_s, SyncItem::Kind::newFile),
        item(u"b/two.txt"_s, SyncItem::Kind::newFile),
        item(u"gone.txt"_s, SyncItem::Kind::onlyOnDestination),
        item(u"old"_s, SyncItem::Kind::onlyOnDestination, true),
        item(u"old/drop.txt"_s, SyncItem::Kind::onlyOnDestination),
        item(u"old/keep.txt"_s, SyncItem::Kind::onlyOnDestination)};
    plan.foldersToMake = {u"a"_s, u"b"_s, u"empty"_s};
    plan.unchanged = 2;
    return plan;
}

/// Sets the tick of the line @p path in @p group (a folder's line ends in "/").
void tick(SyncPreviewModel &model, Group group, const QString &path, bool ticked)
{
    const QModelIndex parent = model.groupIndex(group);
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex line = model.index(row, 0, parent);
        if (line.data().toString() == path) {
            EXPECT_TRUE(
                model.setData(line, ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
            return;
        }
    }
    ADD_FAILURE() << "no line " << path.toStdString();
}

QStringList paths(const QList<SynchronizationRequest::Deletion> &deletions)
{
    QStringList list;
    for (const auto &deletion : deletions)
        list.append(deletion.relativePath);
    return list;
}

TEST(SyncPreviewModel, UntickedFilesTheirEmptiedFoldersAndKeptContentsStayOut)
{
    SyncPreviewModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setPlan(examplePlan());
    SynchronizationRequest request = model.request(u"/l"_s, u"/r"_s);
    EXPECT_EQ(request.files.size(), 2);
    EXPECT_EQ(request.foldersToMake, (QList<QString> {u"a"_s, u"b"_s, u"empty"_s}));
    EXPECT_TRUE(request.deletions.isEmpty()) << "nothing is deleted unless asked";
    EXPECT_FALSE(model.setData(model.index(0, 0, model.groupIndex(Group::onlyOnDestination)),
        Qt::Checked, Qt::CheckStateRole))
        << "what is only on the destination cannot be ticked without the option";

    // A new folder whose every file is unticked is not made; an empty one still is.
    tick(model, Group::newFiles, u"b/two.txt"_s, false);
    request = model.request(u"/l"_s, u"/r"_s);
    ASSERT_EQ(request.files.size(), 1);
    EXPECT_EQ(request.files.first().relativePath, u"a/one.txt"_s);
    EXPECT_EQ(request.foldersToMake, (QList<QString> {u"a"_s, u"empty"_s}));

    // With the option, everything is ticked; a folder goes only with all it holds, contents first.
    model.setDeleteOnlyOnDestination(true);
    EXPECT_EQ(paths(model.request({}, {}).deletions),
        (QStringList {u"old/keep.txt"_s, u"old/drop.txt"_s, u"old"_s, u"gone.txt"_s}));
    // Keeping a file keeps its folder; ticking the folder again takes all it holds.
    tick(model, Group::onlyOnDestination, u"old/keep.txt"_s, false);
    EXPECT_EQ(
        paths(model.request({}, {}).deletions), (QStringList {u"old/drop.txt"_s, u"gone.txt"_s}));
    EXPECT_EQ(model.summary(), u"1 file to upload (3 bytes) · 2 entries to delete"_s);
    tick(model, Group::onlyOnDestination, u"old/"_s, true);
    EXPECT_EQ(model.request({}, {}).deletions.size(), 4);
    tick(model, Group::onlyOnDestination, u"old/keep.txt"_s, false);

    // A group's tick applies to all of its lines.
    const QModelIndex newFiles = model.groupIndex(Group::newFiles);
    EXPECT_EQ(newFiles.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::PartiallyChecked);
    EXPECT_TRUE(model.setData(newFiles, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(model.request({}, {}).files.isEmpty());
    model.setDeleteOnlyOnDestination(false);
    EXPECT_TRUE(model.request({}, {}).deletions.isEmpty());
    EXPECT_FALSE(model.hasWork());
    EXPECT_EQ(model.summary(), u"Nothing to synchronise."_s);
    EXPECT_EQ(model.rowCount(model.groupIndex(Group::unchanged)), 0) << "only counted";
    EXPECT_EQ(model.groupIndex(Group::unchanged).data().toString(), u"Unchanged: 2 files"_s);
}

} // namespace
