#include "session/entrysorter.h"

#include <algorithm>
#include <limits>
#include <vector>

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

} // namespace

EntrySorter::EntrySorter(const QLocale &locale)
    : m_collator(collationLocale(locale))
{
    m_collator.setNumericMode(true);
}

QList<RemoteEntry> EntrySorter::sorted(
    const QList<RemoteEntry> &entries, EntrySortOrder order) const
{
    std::vector<SortItem> items;
    items.reserve(size_t(entries.size()));
    for (const RemoteEntry &entry : entries) {
        items.push_back({entry.kind == RemoteEntry::Kind::directory,
            columnValue(entry, order.column), m_collator.sortKey(entry.name)});
    }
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
