#include "remote/ratelimiter.h"

#include <algorithm>
#include <thread>

#include "remote/transfercancellation.h"

namespace Orvanta {

namespace {

using std::chrono::nanoseconds;

constexpr nanoseconds burst = std::chrono::milliseconds(100);
/// A wait is cut in slices this long, so that a cancel or a new limit is seen soon.
constexpr nanoseconds longestSlice = std::chrono::milliseconds(50);

class SteadyClock final : public RateLimiter::Clock
{
public:
    nanoseconds now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
    void sleepFor(nanoseconds duration) override { std::this_thread::sleep_for(duration); }
};

} // namespace

RateLimiter::RateLimiter(std::shared_ptr<Clock> clock)
    : m_clock(clock ? std::move(clock) : std::make_shared<SteadyClock>())
{ }

void RateLimiter::setBytesPerSecond(qint64 bytesPerSecond)
{
    const std::lock_guard lock(m_mutex);
    const qint64 limit = std::max<qint64>(0, bytesPerSecond);
    if (limit == m_bytesPerSecond)
        return;
    m_bytesPerSecond = limit;
    m_dueAt = m_clock->now();
    ++m_generation;
}

qint64 RateLimiter::bytesPerSecond() const
{
    const std::lock_guard lock(m_mutex);
    return m_bytesPerSecond;
}

void RateLimiter::take(qint64 bytes, const TransferCancellation *cancellation)
{
    nanoseconds waitUntil;
    quint64 generation = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (m_bytesPerSecond <= 0 || bytes <= 0)
            return;
        // Time the limiter was idle is not saved up beyond the burst.
        const nanoseconds now = m_clock->now();
        m_dueAt = std::max(m_dueAt, now - burst)
            + nanoseconds(qint64(double(bytes) * 1e9 / double(m_bytesPerSecond)));
        waitUntil = m_dueAt - burst;
        generation = m_generation;
    }
    for (;;) {
        if (cancellation && cancellation->isCancelled())
            return;
        {
            const std::lock_guard lock(m_mutex);
            if (m_generation != generation)
                return;
        }
        const nanoseconds left = waitUntil - m_clock->now();
        if (left <= nanoseconds(0))
            return;
        m_clock->sleepFor(std::min(left, longestSlice));
    }
}

} // namespace Orvanta
