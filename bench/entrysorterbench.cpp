// Putting 100,000 listing entries in the file list's order, in milliseconds: by name (the
// natural order of the user's locale, folders first), by name reversed and by size. Each run
// sorts from the server's order, as a new listing or a click on a column header does.

#include <random>

#include <QDateTime>

#include <benchmark/benchmark.h>

#include "benchmarkmain.h"

#include "session/entrysorter.h"

namespace {

using namespace Orvanta;

int entryCount = 100000;

/// Names of a busy directory: numbered, mixed case, some accents, one in ten a folder.
QList<RemoteEntry> listing()
{
    std::mt19937 random(5);
    const char *stems[] = {"report", "Photo", "Überblick", "élan", "IMG_", "data-", "zeta"};
    QList<RemoteEntry> entries;
    entries.reserve(entryCount);
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < entryCount; ++i) {
        RemoteEntry entry;
        entry.name = QString::fromUtf8(stems[random() % std::size(stems)])
            + QString::number(random() % 1000000) + QStringLiteral(".txt");
        entry.kind = i % 10 == 0 ? RemoteEntry::Kind::directory : RemoteEntry::Kind::file;
        entry.size = qint64(random() % 100000000);
        entry.modified = base.addSecs(qint64(random() % 100000000));
        entries.append(entry);
    }
    return entries;
}

void sortBy(benchmark::State &state, EntrySortOrder order)
{
    const QList<RemoteEntry> entries = listing();
    const EntrySorter sorter(QLocale(QStringLiteral("en_US")));
    for (auto _ : state) {
        const QList<RemoteEntry> sorted = sorter.sorted(entries, order);
        if (sorted.size() != entries.size()) {
            state.SkipWithError("entries went missing");
            break;
        }
        benchmark::DoNotOptimize(sorted.constData());
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}

void byName(benchmark::State &state)
{
    sortBy(state, {EntryColumn::name, Qt::AscendingOrder});
}
void byNameReversed(benchmark::State &state)
{
    sortBy(state, {EntryColumn::name, Qt::DescendingOrder});
}
void bySize(benchmark::State &state)
{
    sortBy(state, {EntryColumn::size, Qt::AscendingOrder});
}

BENCHMARK(byName)->Unit(benchmark::kMillisecond);
BENCHMARK(byNameReversed)->Unit(benchmark::kMillisecond);
BENCHMARK(bySize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return Orvanta::Bench::runBenchmarks(argc, argv, "--entries=", entryCount);
}
