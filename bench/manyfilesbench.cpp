// Many small downloads through one client, one after another: the session is opened once
// and every file is one download call on it, as the transfer queue would run them.
//
// usage: manyfilesbench HOST PORT USER PASSWORD REMOTE_DIR COUNT LOCAL_DIR
// Downloads REMOTE_DIR/00000.bin ... into LOCAL_DIR and prints the seconds taken.

#include <cstdio>
#include <exception>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

#include "ftp/ftpclient.h"
#include "remote/failuretext.h"

namespace {

QString fileName(int index)
{
    return QStringLiteral("%1.bin").arg(index, 5, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(
            stderr, "usage: manyfilesbench HOST PORT USER PASSWORD REMOTE_DIR COUNT LOCAL_DIR\n");
        return 2;
    }
    const QString &remoteDir = args[5];
    const int count = args[6].toInt();
    const QString &localDir = args[7];
    const std::shared_ptr<Orvanta::FTPClient> client
        = Orvanta::FTPClient::create(args[1], args[2].toLongLong(), args[3], args[4]);

    QElapsedTimer clock;
    clock.start();
    try {
        client->connect().waitForFinished();
        for (int i = 0; i < count; ++i) {
            qint64 lastReport = 0;
            client
                ->download(remoteDir + u'/' + fileName(i), localDir + u'/' + fileName(i),
                    [&lastReport](qint64 bytes, std::optional<qint64>) { lastReport = bytes; })
                .waitForFinished();
            if (lastReport == 0) {
                std::fprintf(stderr, "no progress reported for %s\n", qPrintable(fileName(i)));
                return 1;
            }
        }
        client->disconnect().waitForFinished();
    } catch (...) {
        std::fprintf(stderr, "%s\n", qPrintable(Orvanta::failureText(std::current_exception())));
        return 1;
    }
    std::printf("seconds=%.6f\n", double(clock.nsecsElapsed()) / 1e9);
    return 0;
}
