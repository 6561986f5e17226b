// The window's responsiveness, with the real models and widgets on a real server.
//
//   windowbench paint HOST PORT USER PASSWORD DIR ENTRIES
//     The time from a listing of DIR (at least ENTRIES entries) arriving in the session
//     manager to the end of the first paint of the file list's viewport after it.
//   windowbench timer HOST PORT USER PASSWORD REMOTE_FILE LOCAL_FILE
//     Downloads REMOTE_FILE through the transfer manager, its queue panel on screen, while
//     a 5 ms timer runs on the main thread; prints how late the timer fired.
//
// Results are printed as key=value lines.

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

#include <QCoroTask>

#include "folders/foldertransfers.h"
#include "ftp/ftpclient.h"
#include "session/sessionmanager.h"
#include "sites/secretstore.h"
#include "sites/sitestore.h"
#include "transfers/transfermanager.h"
#include "ui/shell/dialogprovider.h"
#include "ui/browser/filelist.h"
#include "ui/transfers/transferqueueview.h"
#include "ui/shell/viewenvironment.h"

namespace {

using namespace Orvanta;

/// The site store wants a secret store; the bench never saves a password.
class NoSecrets final : public SecretStore
{
public:
    std::optional<QString> password(const QUuid &) override { return std::nullopt; }
    bool setPassword(const QString &, const QUuid &) override { return false; }
    bool isAvailable() override { return false; }
    void deletePassword(const QUuid &) override { }
};

/// Times the first paint of a widget once armed: the paint is run from inside the filter,
/// so the time taken includes drawing every visible row.
class PaintWatcher final : public QObject
{
public:
    PaintWatcher(QWidget *target, const QElapsedTimer &clock)
        : QObject(target)
        , m_target(target)
        , m_clock(clock)
    {
        target->installEventFilter(this);
    }

    void arm() { m_armed = true; }
    std::optional<qint64> paintedAt() const { return m_paintedAt; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_target || event->type() != QEvent::Paint || !m_armed || m_paintedAt)
            return false;
        m_target->removeEventFilter(this);
        QCoreApplication::sendEvent(m_target, event);
        m_paintedAt = m_clock.nsecsElapsed();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }

private:
    QWidget *m_target;
    const QElapsedTimer &m_clock;
    bool m_armed = false;
    std::optional<qint64> m_paintedAt;
};

Site siteFrom(const QStringList &args)
{
    Site site;
    site.name = QStringLiteral("bench");
    site.host = args[2];
    site.port = args[3].toLongLong();
    site.username = args[4];
    site.security = ConnectionSecurity::plain;
    return site;
}

QCoro::Task<> connectAndOpen(SessionManager &session, Site site, QString password, QString dir)
{
    co_await session.connect(std::move(site), std::move(password));
    co_await session.navigate(std::move(dir));
}

int measurePaint(const QStringList &args)
{
    const QString &dir = args[6];
    const qsizetype expected = args[7].toLongLong();
    NoSecrets secrets;
    SiteStore sites(secrets);
    TransferManager transfers;
    SessionManager session(transfers);
    StandardDialogProvider dialogs;
    FolderTransfers folders(transfers);
    const ViewEnvironment environment {sites, session, transfers, dialogs, folders};

    std::optional<qint64> arrivedAt;
    PaintWatcher *watcher = nullptr;
    QElapsedTimer clock;
    clock.start();
    // Connected before the file list exists, so it runs before the list adapter sees the
    // new entries.
    QObject::connect(&session, &SessionManager::entriesChanged, &session, [&] {
        if (!arrivedAt && session.entries().size() >= expected) {
            arrivedAt = clock.nsecsElapsed();
            watcher->arm();
        }
    });
    QObject::connect(&session, &SessionManager::errorChanged, &session, [&] {
        if (session.hasError()) {
            std::fprintf(stderr, "%s\n", qPrintable(session.errorText()));
            QCoreApplication::exit(1);
        }
    });

    FileList list(environment);
    // Connected after the list adapter: the moment it has taken the new entries in.
    std::optional<qint64> modelAt;
    QObject::connect(&session, &SessionManager::entriesChanged, &session, [&] {
        if (arrivedAt && !modelAt)
            modelAt = clock.nsecsElapsed();
    });
    list.resize(1000, 800);
    watcher = new PaintWatcher(list.viewport(), clock);
    list.show();

    connectAndOpen(session, siteFrom(args), args[5], dir);
    if (QApplication::exec() != 0)
        return 1;
    if (!arrivedAt || !watcher->paintedAt()) {
        std::fprintf(stderr, "the listing never arrived or was never painted\n");
        return 1;
    }
    std::printf("entries=%lld\n", static_cast<long long>(session.entries().size()));
    std::printf("rows=%d\n", list.model()->rowCount());
    std::printf("model_ms=%.3f\n", double(*modelAt - *arrivedAt) / 1e6);
    std::printf("paint_ms=%.3f\n", double(*watcher->paintedAt() - *arrivedAt) / 1e6);
    return 0;
}

int measureTimer(const QStringList &args)
{
    const QString &remote = args[6];
    const QString &local = args[7];
    TransferManager transfers;
    TransferQueueView panel(transfers);
    panel.resize(800, 200);
    panel.show();

    constexpr qint64 intervalNs = 5'000'000;
    QList<qint64> lateness;
    QElapsedTimer clock;
    qint64 lastTick = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    bool finished = false;
    qint64 finishedAtNs = 0;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick >= 0)
            lateness.append(std::max<qint64>(0, now - lastTick - intervalNs));
        lastTick = now;
        // A download shorter than two ticks still gives one sample.
        if (finished && !lateness.isEmpty())
            QCoreApplication::quit();
    });

    qint64 reports = 0;
    qint64 lastBytes = 0;
    QObject::connect(&transfers, &TransferManager::transferChanged, &transfers, [&](int index) {
        const Transfer &transfer = transfers.transferAt(index);
        if (transfer.bytesTransferred != lastBytes) {
            lastBytes = transfer.bytesTransferred;
            ++reports;
        }
        if (transfer.status == Transfer::Status::completed
            || transfer.status == Transfer::Status::failed) {
            finished = true;
            finishedAtNs = clock.nsecsElapsed();
            if (!lateness.isEmpty())
                QCoreApplication::quit();
        }
    });

    transfers.setClient(FTPClient::create(args[2], args[3].toLongLong(), args[4], args[5]));
    clock.start();
    ticker.start();
    transfers.enqueue(Transfer(QUrl::fromLocalFile(local), remote, Transfer::Direction::download));
    QApplication::exec();
    const double seconds = double(finishedAtNs) / 1e9;
    ticker.stop();

    const Transfer &transfer = transfers.transferAt(0);
    if (transfer.status != Transfer::Status::completed) {
        std::fprintf(
            stderr, "download failed: %s\n", qPrintable(transfer.error.value_or(QString())));
        return 1;
    }
    if (lateness.isEmpty()) {
        std::fprintf(stderr, "the timer never fired twice\n");
        return 1;
    }
    std::sort(lateness.begin(), lateness.end());
    const qsizetype p99 = std::min<qsizetype>(lateness.size() - 1, lateness.size() * 99 / 100);
    std::printf("bytes=%lld\n", static_cast<long long>(QFileInfo(local).size()));
    std::printf("reports=%lld\n", static_cast<long long>(reports));
    std::printf("ticks=%lld\n", static_cast<long long>(lateness.size()));
    std::printf("mbps=%.1f\n", double(QFileInfo(local).size()) / 1e6 / seconds);
    std::printf("late_max_ms=%.3f\n", double(lateness.last()) / 1e6);
    std::printf("late_p99_ms=%.3f\n", double(lateness[p99]) / 1e6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 8 && args[1] == u"paint")
        return measurePaint(args);
    if (args.size() == 8 && args[1] == u"timer")
        return measureTimer(args);
    std::fprintf(stderr,
        "usage: windowbench paint HOST PORT USER PASSWORD DIR ENTRIES\n"
        "       windowbench timer HOST PORT USER PASSWORD REMOTE_FILE LOCAL_FILE\n");
    return 2;
}
