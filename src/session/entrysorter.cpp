#include "session/entrysorter.h"

#include <algorithm>
#include <future>
#include <iterator>
#include <limits>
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

std::vector<SortItem> sortItems(
    const QList<RemoteEntry> &entries, EntryColumn column, const QCollator &settings)
{
    // Making the keys is most of a sort's time; a large listing makes them on several
    // threads, in slices of at least this many entries.
    constexpr qsizetype sliceSize = 8192;
    const qsizetype slices = std::clamp<qsizetype>(
        entries.size() / sliceSize, 1, std::max(1, QThread::idealThreadCount()));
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
    std::vector<int> positions(items.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = int(i);
    const bool descending = order.order == Qt::DescendingOrder;
    // A merge sort of small positions reads the keys in long runs, which is much kinder to
    // the cache than a quicksort; being stable, equal names keep the server's order.
    std::stable_sort(positions.begin(), positions.end(), [&items, descending](int left, int right) {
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
