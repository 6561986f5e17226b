#pragma once

#include <algorithm>
#include <type_traits>
#include <utility>

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

namespace Orvanta {

/// @brief Forwards the row notifications of applyKeyedDiff() to a list or table model's own
/// begin/end calls; a changed row changes in every column. The model declares
/// `friend struct ListModelDiffSink<Model>;` because those calls are protected.
template<typename Model> struct ListModelDiffSink
{
    Model &model;

    void beginRemoveRows(int first, int last) { model.beginRemoveRows(QModelIndex(), first, last); }
    void endRemoveRows() { model.endRemoveRows(); }
    void beginInsertRows(int first, int last) { model.beginInsertRows(QModelIndex(), first, last); }
    void endInsertRows() { model.endInsertRows(); }
    /// @p destination is in the coordinates before the move, as QAbstractItemModel wants it.
    void beginMoveRow(int from, int destination)
    {
        model.beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
    }
    void endMoveRows() { model.endMoveRows(); }
    void rowsChanged(int first, int last)
    {
        // A list model keeps its column count private; the base class's is public.
        const QAbstractItemModel &items = model;
        Q_EMIT model.dataChanged(model.index(first, 0), model.index(last, items.columnCount() - 1));
    }
};

namespace Private {

/// Positions (in @p sequence) of a longest strictly increasing subsequence, O(n log n).
inline QList<bool> longestIncreasingRun(const QList<qsizetype> &sequence)
{
    QList<qsizetype> tails; // tails[l]: position ending the best run of length l + 1
    QList<qsizetype> previous(sequence.size(), -1);
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        const auto slot = std::lower_bound(tails.begin(), tails.end(), sequence[i],
            [&](qsizetype position, qsizetype value) { return sequence[position] < value; });
        const qsizetype length = slot - tails.begin();
        if (length > 0)
            previous[i] = tails[length - 1];
        if (slot == tails.end())
            tails.append(i);
        else
            *slot = i;
    }
    QList<bool> inRun(sequence.size(), false);
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        inRun[i] = true;
    return inRun;
}

/// For each row of @p from, the row of @p to it is matched with, or -1: the k-th row with a
/// key in one list is matched with the k-th row with that key in the other. Only the
/// shorter list is keyed into a hash; the longer one is only looked up.
template<typename Item, typename KeyOf>
QList<qsizetype> matchByOccurrence(const QList<Item> &from, const QList<Item> &to, KeyOf keyOf)
{
    using Key = std::decay_t<decltype(keyOf(to.front()))>;
    const bool hashTo = to.size() <= from.size();
    const QList<Item> &hashed = hashTo ? to : from;
    const QList<Item> &scanned = hashTo ? from : to;

    // Unmatched occurrences of each key in the hashed list, chained in list order.
    QHash<Key, qsizetype> firstUnmatched;
    firstUnmatched.reserve(hashed.size());
    QList<qsizetype> laterSameKey(hashed.size(), -1);
    for (qsizetype j = hashed.size() - 1; j >= 0; --j) {
        Key key = keyOf(hashed[j]);
        auto found = firstUnmatched.find(key);
        if (found == firstUnmatched.end()) {
            firstUnmatched.insert(std::move(key), j);
        } else {
            laterSameKey[j] = *found;
            *found = j;
        }
    }

    QList<qsizetype> matchOfScanned(scanned.size(), -1);
    for (qsizetype i = 0; i < scanned.size(); ++i) {
        auto found = firstUnmatched.find(keyOf(scanned[i]));
        if (found == firstUnmatched.end() || *found < 0)
            continue;
        matchOfScanned[i] = *found;
        *found = laterSameKey[*found];
    }
    if (hashTo)
        return matchOfScanned;
    QList<qsizetype> matchOfFrom(from.size(), -1);
    for (qsizetype i = 0; i < scanned.size(); ++i)
        if (matchOfScanned[i] >= 0)
            matchOfFrom[matchOfScanned[i]] = i;
    return matchOfFrom;
}

} // namespace Private

/// Turns @p rows into @p next with row removals, moves and insertions keyed by
/// @p keyOf, then reports the kept rows whose value changed. Rows with a repeated key are
/// matched by occurrence (the first old "a" is the first new "a"). An equal list reports
/// nothing. The work is O(n log n) plus one list shift per notification; when the change
/// needs many scattered notifications on a long list, it is reported as one removal of
/// every row and one insertion of the new rows instead (never as a model reset).
///
/// @p sink receives beginRemoveRows/endRemoveRows, beginInsertRows/endInsertRows,
/// beginMoveRow/endMoveRows and rowsChanged, as ListModelDiffSink offers them; @p rows is
/// updated between each begin and end, so the model can serve it at every moment.
template<typename Item, typename KeyOf, typename Sink>
void applyKeyedDiff(QList<Item> &rows, const QList<Item> &next, KeyOf keyOf, Sink &&sink)
{
    if (rows == next)
        return;
    // From or to an empty list the answer is one insertion or one removal; keying every
    // row of the other list would only find that out.
    if (rows.isEmpty() || next.isEmpty()) {
        if (!rows.isEmpty()) {
            sink.beginRemoveRows(0, int(rows.size() - 1));
            rows.clear();
            sink.endRemoveRows();
        } else {
            sink.beginInsertRows(0, int(next.size() - 1));
            rows = next;
            sink.endInsertRows();
        }
        return;
    }
    const qsizetype oldCount = rows.size();
    const qsizetype newCount = next.size();
    const QList<qsizetype> newOfOld = Private::matchByOccurrence(rows, next, keyOf);

    QList<qsizetype> keptTargets; // new index of every kept old row, in old order
    QList<qsizetype> keptAtNew(newCount, -1); // position in keptTargets of each new row
    QList<bool> removed(oldCount, true);
    for (qsizetype i = 0; i < oldCount; ++i) {
        if (newOfOld[i] < 0)
            continue;
        removed[i] = false;
        keptAtNew[newOfOld[i]] = keptTargets.size();
        keptTargets.append(newOfOld[i]);
    }
    const QList<bool> staysInPlace = Private::longestIncreasingRun(keptTargets);

    auto countRuns = [](const auto &flags, auto isMarked) {
        qsizetype runs = 0;
        for (qsizetype i = 0; i < flags.size(); ++i)
            if (isMarked(flags[i]) && (i == 0 || !isMarked(flags[i - 1])))
                ++runs;
        return runs;
    };
    const qsizetype moves = std::count(staysInPlace.begin(), staysInPlace.end(), false);
    const qsizetype notifications = countRuns(removed, [](bool r) { return r; }) + moves
        + countRuns(keptAtNew, [](qsizetype k) { return k < 0; });

    // Each notification shifts the list once; bound the total work on long lists.
    constexpr qsizetype fewNotifications = 64;
    constexpr qsizetype shiftBudget = qsizetype(1) << 22;
    if (notifications > fewNotifications && notifications * (oldCount + newCount) > shiftBudget) {
        if (oldCount > 0) {
            sink.beginRemoveRows(0, int(oldCount - 1));
            rows.clear();
            sink.endRemoveRows();
        }
        if (newCount > 0) {
            sink.beginInsertRows(0, int(newCount - 1));
            rows = next;
            sink.endInsertRows();
        }
        return;
    }

    for (qsizetype last = oldCount - 1; last >= 0; --last) {
        if (!removed[last])
            continue;
        qsizetype first = last;
        while (first > 0 && removed[first - 1])
            --first;
        sink.beginRemoveRows(int(first), int(last));
        rows.remove(first, last - first + 1);
        sink.endRemoveRows();
        last = first;
    }

    // The rows outside the longest in-order run move, in new order, each to just after
    // the kept row that precedes it in the new list; the run itself never moves.
    QList<qsizetype> order(keptTargets.size()); // kept row (by keptTargets position) at each row
    for (qsizetype k = 0; k < order.size(); ++k)
        order[k] = k;
    qsizetype precedingKept = -1;
    for (qsizetype j = 0; j < newCount && moves > 0; ++j) {
        const qsizetype kept = keptAtNew[j];
        if (kept < 0)
            continue;
        if (!staysInPlace[kept]) {
            const qsizetype from = order.indexOf(kept);
            const qsizetype anchor = precedingKept < 0 ? -1 : order.indexOf(precedingKept);
            const qsizetype to = anchor < from ? anchor + 1 : anchor;
            if (to != from) {
                sink.beginMoveRow(int(from), int(anchor + 1));
                rows.move(from, to);
                order.move(from, to);
                sink.endMoveRows();
            }
        }
        precedingKept = kept;
    }

    for (qsizetype first = 0; first < newCount; ++first) {
        if (keptAtNew[first] >= 0)
            continue;
        qsizetype last = first;
        while (last + 1 < newCount && keptAtNew[last + 1] < 0)
            ++last;
        sink.beginInsertRows(int(first), int(last));
        rows.insert(first, last - first + 1, next[first]);
        std::copy(next.begin() + first, next.begin() + last + 1, rows.begin() + first);
        sink.endInsertRows();
        first = last;
    }

    for (qsizetype first = 0; first < newCount; ++first) {
        if (rows[first] == next[first])
            continue;
        qsizetype last = first;
        while (last + 1 < newCount && !(rows[last + 1] == next[last + 1]))
            ++last;
        std::copy(next.begin() + first, next.begin() + last + 1, rows.begin() + first);
        sink.rowsChanged(int(first), int(last));
        first = last;
    }
}

} // namespace Orvanta
