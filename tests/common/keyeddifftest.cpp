/*
 * Tests the helper that turns one keyed list into another through row changes on a list model. A
 * small model hands its rows to the helper, signal spies count the notifications, and the model
 * tester watches that they are consistent. Fixed cases check the number of changes, random edits
 * check that persistent indexes follow their rows, and two lists of 100000 rows check behaviour at
 * scale. Spies and persistent indexes must be set up before setRows(), or they miss the changes.
 */
#include <random>

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "common/keyeddiff.h"

using namespace Orvanta;

namespace {

// The key says which row it is, the value what it shows. Equality covers both, so a row with the
// same key and another value counts as changed rather than replaced.
struct Row
{
    QString key;
    int value = 0;
    friend bool operator==(const Row &, const Row &) = default;
};

/// A list model over keyed rows, the way the application's adapters use the helper.
class RowModel final : public QAbstractListModel
{
public:
    explicit RowModel(QList<Row> rows)
        : m_rows(std::move(rows))
    { }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat list has no rows below an item, so a valid parent must give 0.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
            return {};
        const Row &row = m_rows[index.row()];
        return QStringLiteral("%1=%2").arg(row.key).arg(row.value);
    }
    void setRows(const QList<Row> &rows)
    {
        // The helper brings m_rows to the new list and reports the steps through the sink, so
        // setRows() must not assign the list itself.
        applyKeyedDiff(
            m_rows, rows, [](const Row &row) { return row.key; },
            ListModelDiffSink<RowModel> {*this});
    }
    const QList<Row> &rows() const { return m_rows; }

private:
    // The calls that announce row changes are protected in QAbstractItemModel and the rows are
    // private here, so the sink needs friendship.
    friend struct ListModelDiffSink<RowModel>;
    QList<Row> m_rows;
};

/// "a b a=2" gives the rows a (value 0), b, a (value 2).
QList<Row> rowsFrom(const char *text)
{
    QList<Row> rows;
    for (const QString &word : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts)) {
        const auto parts = word.split(u'=');
        rows.append({parts[0], parts.size() > 1 ? parts[1].toInt() : 0});
    }
    return rows;
}

// Counts signals from the moment it is built, so it is created after the model has its first rows.
// Resets and layout changes are watched because the tests demand that neither happens.
struct Signals
{
    explicit Signals(RowModel &model)
        : removed(&model, &QAbstractItemModel::rowsRemoved)
        , inserted(&model, &QAbstractItemModel::rowsInserted)
        , moved(&model, &QAbstractItemModel::rowsMoved)
        , changed(&model, &QAbstractItemModel::dataChanged)
        , reset(&model, &QAbstractItemModel::modelReset)
        , layout(&model, &QAbstractItemModel::layoutChanged)
    { }
    QSignalSpy removed, inserted, moved, changed, reset, layout;
};

// The four numbers count signals, not rows: a run of neighbouring rows removed, inserted or
// changed together counts once.
struct DiffCase
{
    const char *name;
    const char *before;
    const char *after;
    int removals;
    int insertions;
    int moves;
    int changes;
};

class KeyedDiffTest : public testing::TestWithParam<DiffCase>
{
};

TEST_P(KeyedDiffTest, AppliesTheListAsFewRowChanges)
{
    const DiffCase &c = GetParam();
    RowModel model(rowsFrom(c.before));
    // In fatal mode the first inconsistent notification ends the test program instead of only
    // failing this case.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Signals spies(model);

    model.setRows(rowsFrom(c.after));

    EXPECT_EQ(model.rows(), rowsFrom(c.after));
    EXPECT_EQ(spies.removed.count(), c.removals);
    EXPECT_EQ(spies.inserted.count(), c.insertions);
    EXPECT_EQ(spies.moved.count(), c.moves);
    EXPECT_EQ(spies.changed.count(), c.changes);
    EXPECT_EQ(spies.reset.count(), 0);
    EXPECT_EQ(spies.layout.count(), 0);
}

// Neighbouring changes to b and c make one signal in ValueChanged, while b between them splits
// ChangedApart into two. In Mixed, a and d go as two runs, x and y arrive as two, e moves to the
// front and c takes a new value. With repeated keys the first a matches the first a, so only one
// row moves.
INSTANTIATE_TEST_SUITE_P(Cases, KeyedDiffTest,
    testing::Values(DiffCase {"Equal", "a b c", "a b c", 0, 0, 0, 0},
        DiffCase {"EmptyToSome", "", "a b", 0, 1, 0, 0},
        DiffCase {"SomeToEmpty", "a b", "", 1, 0, 0, 0},
        DiffCase {"RemoveTwoRuns", "a b c d e", "a c e", 2, 0, 0, 0},
        DiffCase {"InsertTwoRuns", "a c", "x a y z c", 0, 2, 0, 0},
        DiffCase {"MoveFirstToEnd", "a b c d", "b c d a", 0, 0, 1, 0},
        DiffCase {"MoveLastToFront", "a b c d", "d a b c", 0, 0, 1, 0},
        DiffCase {"Swap", "a b", "b a", 0, 0, 1, 0},
        DiffCase {"ValueChanged", "a b=1 c=1 d", "a b=2 c=2 d", 0, 0, 0, 1},
        DiffCase {"ChangedApart", "a=1 b c=1", "a=2 b c=2", 0, 0, 0, 2},
        DiffCase {"RepeatedKeyMatchedByOccurrence", "a=1 a=2 b", "a=1 b a=2", 0, 0, 1, 0},
        DiffCase {"RepeatedKeyRemoved", "a a a", "a a", 1, 0, 0, 0},
        DiffCase {"RepeatedKeyAdded", "a b", "a b a", 0, 1, 0, 0},
        DiffCase {"Mixed", "a b c d e", "e x b c=1 y", 2, 2, 1, 1}),
    [](const testing::TestParamInfo<DiffCase> &info) { return std::string(info.param.name); });

// Every row that stays keeps its identity: a persistent index (a view's selection or
// current row) follows its row to wherever it ends up.
TEST(KeyedDiffIdentityTest, PersistentIndexesFollowTheirRowsThroughRandomEdits)
{
    // A fixed seed gives the same edits at each run, so the round named in a failure can be
    // reproduced.
    std::mt19937 random(20240607);
    for (int round = 0; round < 200; ++round) {
        QList<Row> before;
        const int count = int(random() % 12);
        // Up to 11 rows draw on only eight letters, so repeated keys are common, and the value i
        // keeps such rows distinguishable.
        for (int i = 0; i < count; ++i)
            before.append({QString(QChar(u'a' + int(random() % 8))), i});
        QList<Row> after = before;
        std::shuffle(after.begin(), after.end(), random);
        for (int edits = int(random() % 4); edits > 0 && !after.isEmpty(); --edits)
            after.removeAt(qsizetype(random() % after.size()));
        // Values from 101 to 103 cannot collide with those of the old rows, which stay below 12.
        for (int additions = int(random() % 4); additions > 0; --additions)
            after.insert(qsizetype(random() % (after.size() + 1)),
                {QString(QChar(u'a' + int(random() % 8))), 100 + additions});

        RowModel model(before);
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QList<QPersistentModelIndex> tracked;
        // Taken while the model still holds the old list, so tracked[i] belongs to before[i].
        for (int row = 0; row < model.rowCount(); ++row)
            tracked.append(QPersistentModelIndex(model.index(row)));

        model.setRows(after);

        ASSERT_EQ(model.rows(), after) << "round " << round;
        // Values are unique per row in `before`, so each kept row can be told apart; the
        // k-th old occurrence of a key is the k-th new occurrence of that key.
        QHash<QString, QList<int>> oldRowsOfKey, newRowsOfKey;
        // Rows are appended in ascending order, so position k in a key's list is its k-th
        // occurrence.
        for (int i = 0; i < before.size(); ++i)
            oldRowsOfKey[before[i].key].append(i);
        for (int j = 0; j < after.size(); ++j)
            newRowsOfKey[after[j].key].append(j);
        for (auto it = oldRowsOfKey.cbegin(); it != oldRowsOfKey.cend(); ++it) {
            // A key that is gone gives an empty list, and all its old indexes must then be
            // invalid.
            const QList<int> newRows = newRowsOfKey.value(it.key());
            for (int k = 0; k < it->size(); ++k) {
                const QPersistentModelIndex &index = tracked[(*it)[k]];
                // With three old rows of a key and two new ones, the first two indexes must follow
                // and the third must have become invalid.
                if (k < newRows.size())
                    EXPECT_EQ(index.row(), newRows[k]) << "round " << round;
                else
                    EXPECT_FALSE(index.isValid()) << "round " << round;
            }
        }
    }
}

QList<Row> numberedRows(int count, const QString &prefix)
{
    QList<Row> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({prefix + QString::number(i), 0});
    return rows;
}

TEST(KeyedDiffLargeTest, AFewEditsInAHugeListStayFewRowChanges)
{
    RowModel model(numberedRows(100000, QStringLiteral("f")));
    Signals spies(model);
    // This is a copy of the rows; editing it leaves the model untouched until setRows().
    QList<Row> after = model.rows();
    after.removeAt(50000);
    after.insert(10, {QStringLiteral("new"), 0});
    // The removal and the insertion cancel out this far down, so f99990 is the row that moves. It
    // pushes the rows behind it down by one, which makes row 70000 in the next line f69999, a row
    // that otherwise stays.
    after.move(99990, 3);
    after[70000].value = 1;

    model.setRows(after);

    EXPECT_EQ(model.rows(), after);
    EXPECT_EQ(spies.removed.count(), 1);
    EXPECT_EQ(spies.inserted.count(), 1);
    EXPECT_EQ(spies.moved.count(), 1);
    EXPECT_EQ(spies.changed.count(), 1);
}

TEST(KeyedDiffLargeTest, AHugeNewListReplacesAllRowsInTwoSteps)
{
    RowModel model(numberedRows(100000, QStringLiteral("old")));
    Signals spies(model);
    // Every other row survives: far too many scattered changes to report one by one.
    QList<Row> after = numberedRows(100000, QStringLiteral("new"));
    // Even rows keep their old keys, which leaves 50000 survivors with a replaced row after each
    // one.
    for (int i = 0; i < after.size(); i += 2)
        after[i].key = QStringLiteral("old") + QString::number(i);

    model.setRows(after);

    EXPECT_EQ(model.rows(), after);
    // One removal and one insertion, with no moves, show that the whole list was exchanged in two
    // steps. Even then the model must not be reset.
    EXPECT_EQ(spies.removed.count(), 1);
    EXPECT_EQ(spies.inserted.count(), 1);
    EXPECT_EQ(spies.moved.count(), 0);
    EXPECT_EQ(spies.reset.count(), 0);
}

} // namespace
