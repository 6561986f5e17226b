// Browsing while a transfer runs, with the real models on a real server.
//
//   parallelbench HOST PORT USER PASSWORD REMOTE_FILE LOCAL_FILE DIR
//     Downloads REMOTE_FILE through TransferManager once alone, then once more while the
//     SessionManager lists DIR over and over (a pause of 50 ms between listings); prints the
//     speed of both downloads and the times the listings took.
//
// Results are printed as key=value lines.

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <QCoroTask>
#include <QCoroTimer>

#include "session/sessionmanager.h"
#include "sites/site.h"
#include "transfers/transfermanager.h"

namespace {

using namespace Orvanta;

constexpr int pauseMilliseconds = 50;

/// Waits until the last transfer of the queue has ended.
QCoro::Task<> finished(TransferManager &transfers)
{
    while (!transfers.transferAt(transfers.count() - 1).isFinished()) {
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(5);
        co_await tick;
    }
}

/// One download through the queue; its speed in MB/s, or a negative value when it failed.
QCoro::Task<double> download(TransferManager &transfers, QString remote, QString local)
{
    QElapsedTimer clock;
    clock.start();
    transfers.enqueue(Transfer(QUrl::fromLocalFile(local), remote, Transfer::Direction::download));
    co_await finished(transfers);
    const Transfer &done = transfers.transferAt(transfers.count() - 1);
    if (done.status != Transfer::Status::completed) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(done.statusText()));
        co_return -1.0;
    }
    co_return double(QFileInfo(local).size()) / 1e6 / (double(clock.nsecsElapsed()) / 1e9);
}

QCoro::Task<int> run(QStringList args)
{
    TransferManager transfers;
    SessionManager session(transfers);
    Site site;
    site.name = QStringLiteral("bench");
    site.host = args[1];
    site.port = args[2].toLongLong();
    site.username = args[3];
    site.security = ConnectionSecurity::plain;
    co_await session.connect(site, args[4]);
    co_await session.navigate(args[7]);
    if (session.hasError()) {
        std::fprintf(stderr, "%s\n", qPrintable(session.errorText()));
        co_return 1;
    }

    const double alone = co_await download(transfers, args[5], args[6]);
    QFile::remove(args[6]);

    // The same download again, with listings of the folder on the main connection.
    QElapsedTimer clock;
    clock.start();
    transfers.enqueue(
        Transfer(QUrl::fromLocalFile(args[6]), args[5], Transfer::Direction::download));
    QList<double> listings;
    while (!transfers.transferAt(transfers.count() - 1).isFinished()) {
        QElapsedTimer listing;
        listing.start();
        co_await session.refresh();
        if (session.hasError()) {
            std::fprintf(stderr, "%s\n", qPrintable(session.errorText()));
            co_return 1;
        }
        listings.append(double(listing.nsecsElapsed()) / 1e6);
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(pauseMilliseconds);
        co_await pause;
    }
    const Transfer &second = transfers.transferAt(transfers.count() - 1);
    if (alone < 0 || second.status != Transfer::Status::completed) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(second.statusText()));
        co_return 1;
    }
    const double together
        = double(QFileInfo(args[6]).size()) / 1e6 / (double(clock.nsecsElapsed()) / 1e9);
    std::sort(listings.begin(), listings.end());
    std::printf("bytes=%lld\n", static_cast<long long>(QFileInfo(args[6]).size()));
    std::printf("mbps_alone=%.1f\n", alone);
    std::printf("mbps_listing=%.1f\n", together);
    std::printf("listings=%lld\n", static_cast<long long>(listings.size()));
    std::printf("list_max_ms=%.2f\n", listings.isEmpty() ? 0.0 : listings.last());
    std::printf("list_median_ms=%.2f\n", listings.isEmpty() ? 0.0 : listings[listings.size() / 2]);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 8) {
        std::fprintf(
            stderr, "usage: parallelbench HOST PORT USER PASSWORD REMOTE_FILE LOCAL_FILE DIR\n");
        return 2;
    }
    return QCoro::waitFor(run(args));
}
