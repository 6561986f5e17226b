#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "remote/ratelimiter.h"
#include "remote/transfercancellation.h"
#include "support/ftpfuturewait.h"
#include "support/scriptedexchange.h"
#include "support/scriptedftppeer.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using std::chrono::nanoseconds;

namespace {

/// The test's own clock: waiting moves it on at once, so the time a transfer took under
/// the limit is read from it, never from the wall.
class ScriptedClock final : public RateLimiter::Clock
{
public:
    nanoseconds now() override { return nanoseconds(m_now.load()); }
    void sleepFor(nanoseconds duration) override { m_now += duration.count(); }
    double seconds() const { return double(m_now.load()) / 1e9; }

private:
    std::atomic<qint64> m_now {0};
};

enum class Way { download, upload };

struct LimitCase
{
    const char *name;
    Way way;
    qint64 bytes;
    qint64 bytesPerSecond;
};

class RateLimitedTransferTest : public testing::TestWithParam<LimitCase>
{
};

// Over a scripted peer: the bytes moved, over the time the limiter's clock says they took,
// stay within 2 % of the limit (a tenth of a second's burst over ten seconds).
TEST_P(RateLimitedTransferTest, TheLimitHoldsOnTheLimitersClock)
{
    const LimitCase &limit = GetParam();
    const QByteArray payload = patterned(limit.bytes, 'r');
    const auto clock = std::make_shared<ScriptedClock>();
    TransferOptions options;
    options.rateLimiter = std::make_shared<RateLimiter>(clock);
    options.rateLimiter->setBytesPerSecond(limit.bytesPerSecond);
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("f.bin"));
    const bool download = limit.way == Way::download;
    if (!download) {
        ASSERT_TRUE(writeFile(local, payload));
    }
    QByteArray received;
    scriptedExchange(
        [&](ScriptedFtpConnection &conn) {
            conn.login();
            if (download)
                conn.answer("213 " + QByteArray::number(limit.bytes));
            conn.answer(conn.openPassive());
            conn.answer("150 Go ahead");
            if (conn.acceptData()) {
                if (download)
                    conn.sendData(payload);
                else
                    received = conn.receiveData();
                conn.closeData();
            }
            conn.reply("226 Done");
            conn.serveUntilClosed();
        },
        [&](FTPClient &client) {
            const auto transfer = download
                ? client.download(QStringLiteral("/f.bin"), local, {}, options)
                : client.upload(local, QStringLiteral("/f.bin"), {}, options);
            EXPECT_EQ(descriptionOf(ftpErrorOf(transfer)), expectedDescription({}));
        });
    EXPECT_EQ(download ? readFile(local) : received, payload);
    const double rate = double(limit.bytes) / clock->seconds();
    EXPECT_NEAR(rate, double(limit.bytesPerSecond), 0.02 * double(limit.bytesPerSecond))
        << "over " << clock->seconds() << " s";
}

INSTANTIATE_TEST_SUITE_P(Table, RateLimitedTransferTest,
    testing::Values(LimitCase {"Download", Way::download, 2000000, 200000},
        LimitCase {"Upload", Way::upload, 1000000, 100000}),
    [](const testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

TEST(RateLimiter, TransfersTakingTogetherShareOneLimit)
{
    const auto clock = std::make_shared<ScriptedClock>();
    RateLimiter limiter(clock);
    limiter.setBytesPerSecond(1000000);
    std::vector<std::thread> takers;
    takers.reserve(4);
    for (int t = 0; t < 4; ++t)
        takers.emplace_back([&limiter] {
            for (int piece = 0; piece < 100; ++piece)
                limiter.take(10000);
        });
    for (std::thread &taker : takers)
        taker.join();
    // Four times 1 MB at 1 MB/s: at least four seconds less the burst (waits that overlap
    // each move the test's clock, so it only tells that nobody went faster).
    EXPECT_GE(clock->seconds(), 3.9);
}

TEST(RateLimiter, WithoutALimitOrOnceCancelledNothingWaits)
{
    const auto clock = std::make_shared<ScriptedClock>();
    RateLimiter limiter(clock);
    limiter.take(100000000);
    EXPECT_EQ(clock->seconds(), 0.0);

    limiter.setBytesPerSecond(1000);
    TransferCancellation cancellation;
    cancellation.cancel();
    limiter.take(100000000, &cancellation);
    EXPECT_EQ(clock->seconds(), 0.0);

    limiter.setBytesPerSecond(0);
    limiter.take(100000000);
    EXPECT_EQ(clock->seconds(), 0.0);
}

} // namespace
