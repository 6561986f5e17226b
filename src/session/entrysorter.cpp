#include "session/entrysorter.h"

#include <algorithm>
#include <future>
#include <iterator>
#include <limits>
#include <numeric>
#include <vector>

#include <QThread>

namespace Orvanta {

namespace {

QLocale collationLocale(const QLocale &locale)
{
    // The C locale orders by code point ("file10" before "file2", "é" after "z"); English
    // uses the common order that most locales start from.
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

struct SortItem
{
    bool isDirectory;
    qint64 value; // the size or modification time compared first; 0 for names
    QCollatorSortKey name;
};

qint64 columnValue(const RemoteEntry &entry, EntryColumn column)
{
    switch (column) {
    case EntryColumn::name:
        return 0;
    case EntryColumn::size:
        // A folder's size says nothing about its contents; folders sort by name.
        if (entry.kind == RemoteEntry::Kind::directory)
            return 0;
        return entry.size.value_or(-1);
    case EntryColumn::modified:
        return entry.modified ? entry.modified->toMSecsSinceEpoch()
                              : std::numeric_limits<qint64>::min();
    }
    return 0;
}

/// The items of entries [begin, end), with keys from @p collator, which no other thread uses.
std::vector<SortItem> itemsOf(const QList<RemoteEntry> &entries, qsizetype begin, qsizetype end,
    EntryColumn column, const QCollator &collator)
{
    std::vector<SortItem> items;
    items.reserve(size_t(end - begin));
    for (qsizetype i = begin; i < end; ++i) {
        const RemoteEntry &entry = entries[i];
        items.push_back({entry.kind == RemoteEntry::Kind::directory, columnValue(entry, column),
            collator.sortKey(entry.name)});
    }
    return items;
}

/// A large listing is keyed and sorted on several threads, in slices of at least 8192
/// entries, at most one per processor.
qsizetype sliceCount(qsizetype size)
{
    constexpr qsizetype sliceSize = 8192;
    return std::clamp<qsizetype>(size / sliceSize, 1, std::max(1, QThread::idealThreadCount()));
}

std::vector<SortItem> sortItems(
    const QList<RemoteEntry> &entries, EntryColumn column, const QCollator &settings)
{
    const qsizetype slices = sliceCount(entries.size());
    if (slices == 1)
        return itemsOf(entries, 0, entries.size(), column, settings);
    std::vector<std::future<std::vector<SortItem>>> parts;
    for (qsizetype slice = 0; slice < slices; ++slice) {
        const qsizetype begin = entries.size() * slice / slices;
        const qsizetype end = entries.size() * (slice + 1) / slices;
        // A collator of its own for each thread: one collator is not to be shared.
        QCollator collator(settings.locale());
        collator.setNumericMode(settings.numericMode());
        collator.setCaseSensitivity(settings.caseSensitivity());
        collator.setIgnorePunctuation(settings.ignorePunctuation());
        parts.push_back(std::async(
            std::launch::async, [&entries, begin, end, column, collator = std::move(collator)] {
                return itemsOf(entries, begin, end, column, collator);
            }));
    }
    std::vector<SortItem> items;
    items.reserve(size_t(entries.size()));
    for (auto &part : parts) {
        std::vector<SortItem> slice = part.get();
        std::move(slice.begin(), slice.end(), std::back_inserter(items));
    }
    return items;
}

/// The positions 0 to size - 1 in the stable order of @p before: each slice is sorted on a
/// thread of its own, then neighbouring runs are merged, pairs in parallel, until one is left.
/// A merge sort of small positions reads the keys in long runs, which is much kinder to the
/// cache than a quicksort.
template<typename Before> std::vector<int> stableOrder(qsizetype size, const Before &before)
{
    std::vector<int> positions(size_t(size), 0);
    std::iota(positions.begin(), positions.end(), 0);
    const qsizetype slices = sliceCount(size);
    // Most listings are one slice: no thread for them.
    if (slices == 1) {
        std::stable_sort(positions.begin(), positions.end(), before);
        return positions;
    }
    // Run r is [bounds[r], bounds[r + 1]).
    std::vector<qsizetype> bounds;
    for (qsizetype slice = 0; slice <= slices; ++slice)
        bounds.push_back(size * slice / slices);
    const auto at = [](std::vector<int> &list, qsizetype index) { return list.begin() + index; };
    std::vector<std::future<void>> work;
    for (size_t run = 0; run + 1 < bounds.size(); ++run)
        work.push_back(
            std::async(std::launch::async, [&, begin = bounds[run], end = bounds[run + 1]] {
                std::stable_sort(at(positions, begin), at(positions, end), before);
            }));
    for (auto &done : work)
        done.get();
    std::vector<int> merged(positions.size());
    while (bounds.size() > 2) {
        const size_t runs = bounds.size() - 1;
        std::vector<qsizetype> next;
        work.clear();
        for (size_t run = 0; run < runs; run += 2) {
            const qsizetype begin = bounds[run];
            const qsizetype middle = bounds[run + 1];
            const qsizetype end = run + 1 < runs ? bounds[run + 2] : middle;
            next.push_back(begin);
            // std::merge takes the first run's element of two equal ones: the order stays stable.
            work.push_back(std::async(std::launch::async, [&, begin, middle, end] {
                std::merge(at(positions, begin), at(positions, middle), at(positions, middle),
                    at(positions, end), at(merged, begin), before);
            }));
        }
        next.push_back(size);
        for (auto &done : work)
            done.get();
        positions.swap(merged);
        bounds = std::move(next);
    }
    return positions;
}

} // namespace

EntrySorter::EntrySorter(const QLocale &locale)
    : m_collator(collationLocale(locale))
{
    m_collator.setNumericMode(true);
}

QList<RemoteEntry> EntrySorter::sorted(
    const QList<RemoteEntry> &entries, EntrySortOrder order) const
{
    const std::vector<SortItem> items = sortItems(entries, order.column, m_collator);
    const bool descending = order.order == Qt::DescendingOrder;
    // Stable, so equal names keep the server's order.
    const std::vector<int> positions
        = stableOrder(entries.size(), [&items, descending](int left, int right) {
              const SortItem &a = items[size_t(left)];
              const SortItem &b = items[size_t(right)];
              if (a.isDirectory != b.isDirectory)
                  return a.isDirectory;
              int comparison = a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
              if (comparison == 0)
                  comparison = a.name.compare(b.name);
              return descending ? comparison > 0 : comparison < 0;
          });
    QList<RemoteEntry> result;
    result.reserve(entries.size());
    for (const int position : positions)
        result.append(entries[position]);
    return result;
}

} // namespace Orvanta
