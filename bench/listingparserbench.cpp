// The listing parser on 100,000 Unix lines and 100,000 DOS lines, in lines per second:
// once with realistic dates (a few hundred distinct date texts, as in a real directory)
// and once with every date text distinct. Then Unix and MLSD listings streamed through
// their parsers in 64 KiB pieces, as they arrive from the data connection, with the
// process's peak resident memory: the entries are counted, never held.

#include <random>

#include <sys/resource.h>

#include <QByteArray>

#include <benchmark/benchmark.h>

#include "benchmarkmain.h"

#include "ftp/private/listingparser.h"
#include "ftp/private/machinelisting.h"

namespace {

// Registering the benchmarks does not read this count. The listings are built when a benchmark
// runs, after main has applied "--lines=", so the generators and the expected totals use the same
// value.
int lineCount = 100000;

constexpr const char *months[]
    = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

/// Spreads line i over the date space; with distinct dates no two lines share a date text.
QByteArray unixListing(bool distinctDates)
{
    // The fixed seed makes the generator repeat the same listing for a given line count, so runs
    // can be compared.
    std::mt19937 random(7);
    QByteArray listing;
    for (int i = 0; i < lineCount; ++i) {
        // The key is split by successive divisors: 3 for the date form, 28 for the day, 12 for the
        // month. The year or time therefore moves on once every 3 * 28 * 12 = 1008 keys. Key 1011
        // has remainder 0 by 3, day 1 + 337 % 28 = 2, month 12 % 12 = 0 and year 1900 + 1, giving
        // "Jan  2  1901".
        const int key = distinctDates ? i : int(random() % 300);
        const bool withYear = key % 3 == 0;
        const int day = 1 + (key / 3) % 28;
        const char *month = months[(key / 84) % 12];
        QByteArray date
            = QByteArray(month) + ' ' + QByteArray::number(day).rightJustified(2, ' ') + ' ';
        if (withYear) {
            // Padded to five characters, the width of "HH:MM", so the name starts in the same
            // column in both date forms.
            date += QByteArray::number(1900 + (key / 1008) % 200).rightJustified(5, ' ');
        } else {
            const int minutes = (key / 1008) % 1440;
            date += QByteArray::number(minutes / 60).rightJustified(2, '0') + ':'
                + QByteArray::number(minutes % 60).rightJustified(2, '0');
        }
        listing += (i % 10 == 0 ? "drwxr-xr-x   2 " : "-rw-r--r--   1 ")
            + QByteArray("owner    group ")
            + QByteArray::number(qint64(random() % 10000000)).rightJustified(12, ' ') + ' ' + date
            + " file name " + QByteArray::number(i) + ".txt\r\n";
    }
    return listing;
}

QByteArray dosListing(bool distinctDates)
{
    std::mt19937 random(11);
    QByteArray listing;
    for (int i = 0; i < lineCount; ++i) {
        // Day, month and minute take 28 * 12 * 720 = 241920 keys before the year advances. Key
        // 99999 gives day 12, month 8 and minute 297, written as "08-12-00  05:57PM".
        const int key = distinctDates ? i : int(random() % 300);
        const int day = 1 + key % 28;
        const int month = 1 + (key / 28) % 12;
        const int minutes = (key / 336) % 720;
        const int year = (key / 241920) % 100 + (distinctDates ? 0 : 20);
        listing += QByteArray::number(month).rightJustified(2, '0') + '-'
            + QByteArray::number(day).rightJustified(2, '0') + '-'
            + QByteArray::number(year).rightJustified(2, '0') + "  "
            + QByteArray::number(1 + minutes / 60).rightJustified(2, '0') + ':'
            + QByteArray::number(minutes % 60).rightJustified(2, '0') + (key % 2 ? "PM" : "AM")
            + (i % 10 == 0
                    ? QByteArray("       <DIR>          ")
                    : QByteArray::number(qint64(random() % 10000000)).rightJustified(20, ' ') + ' ')
            + "file name " + QByteArray::number(i) + ".txt\r\n";
    }
    return listing;
}

// The caller builds the listing before the loop starts, so generating it is not timed. The count
// check stops the run if lines are dropped, which would otherwise look like a faster parser.
void parse(benchmark::State &state, const QByteArray &listing)
{
    for (auto _ : state) {
        const QList<Orvanta::RemoteEntry> entries = Orvanta::Private::parseListing(listing);
        if (entries.size() != lineCount) {
            state.SkipWithError("a generated line was not recognised");
            break;
        }
        benchmark::DoNotOptimize(entries.constData());
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}

void unixRealisticDates(benchmark::State &state)
{
    parse(state, unixListing(false));
}
void unixDistinctDates(benchmark::State &state)
{
    parse(state, unixListing(true));
}
void dosRealisticDates(benchmark::State &state)
{
    parse(state, dosListing(false));
}
void dosDistinctDates(benchmark::State &state)
{
    parse(state, dosListing(true));
}

QByteArray machineListing()
{
    std::mt19937 random(13);
    QByteArray listing;
    for (int i = 0; i < lineCount; ++i) {
        // Days stop at 28, so the date is valid in any month. Key 299 gives month 12, day 20, hour
        // 11 and minute 59: "20241220115905".
        const int key = int(random() % 300);
        listing += (i % 10 == 0 ? QByteArray("type=dir;sizd=4096;")
                                : "type=file;size="
                               + QByteArray::number(qint64(random() % 10000000)) + ';')
            + "modify=2024" + QByteArray::number(1 + key % 12).rightJustified(2, '0')
            + QByteArray::number(1 + key % 28).rightJustified(2, '0')
            + QByteArray::number(key % 24).rightJustified(2, '0')
            + QByteArray::number(key % 60).rightJustified(2, '0')
            + "05;perm=adfrw;unix.mode=0644;unix.uid=1000;unix.gid=33;unique=803g"
            + QByteArray::number(i, 16) + "; file name " + QByteArray::number(i) + ".txt\r\n";
    }
    return listing;
}

// The peak covers the whole life of the process and never falls, so benchmarks run earlier count
// towards it. Linux reports it in KiB, hence the single division.
double peakResidentMiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Stream needs a default constructor, plus feed() and finish() whose results have a size().
template<typename Stream> void stream(benchmark::State &state, const QByteArray &listing)
{
    constexpr qsizetype piece = 64 * 1024;
    for (auto _ : state) {
        // A new parser for each pass, so no state carries over from the previous one.
        Stream parser;
        qsizetype count = 0;
        // Pieces are cut by size alone, so a line may be split between two feeds. The last piece
        // is shorter: 150000 bytes go in as 65536, 65536 and 18928.
        for (qsizetype at = 0; at < listing.size(); at += piece)
            count += parser
                         .feed(QByteArrayView(listing).sliced(
                             at, std::min(piece, listing.size() - at)))
                         .size();
        // Entries still pending after the last piece come from finish(), so they must be added
        // before the total is checked.
        count += parser.finish().size();
        if (count != lineCount) {
            state.SkipWithError("a generated line was not recognised");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
    state.counters["listingMiB"] = double(listing.size()) / (1024.0 * 1024.0);
    // Run alone (--benchmark_filter), the peak is the listing itself plus the parser's own.
    state.counters["peakResidentMiB"] = peakResidentMiB();
}

void unixStreamed(benchmark::State &state)
{
    stream<Orvanta::Private::ListingStream>(state, unixListing(false));
}
void machineStreamed(benchmark::State &state)
{
    stream<Orvanta::Private::MachineListingStream>(state, machineListing());
}

BENCHMARK(unixRealisticDates)->Unit(benchmark::kMillisecond);
BENCHMARK(unixDistinctDates)->Unit(benchmark::kMillisecond);
BENCHMARK(dosRealisticDates)->Unit(benchmark::kMillisecond);
BENCHMARK(dosDistinctDates)->Unit(benchmark::kMillisecond);
BENCHMARK(unixStreamed)->Unit(benchmark::kMillisecond);
BENCHMARK(machineStreamed)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return Orvanta::Bench::runBenchmarks(argc, argv, "--lines=", lineCount);
}
