#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include <QtGlobal>

namespace Orvanta {

class TransferCancellation;

/// @brief A limit of bytes a second shared by every transfer that holds it: each data loop
/// takes its bytes before it moves them, and waits when the transfers together are ahead.
/// Thread-safe; a new limit holds at once, also for transfers waiting on the old one.
/// Bursts are allowed up to a tenth of a second's worth of bytes.
class RateLimiter final
{
public:
    /// Where the limiter reads the time and waits; the steady clock by default.
    class Clock
    {
    public:
        virtual ~Clock() = default;
        virtual std::chrono::nanoseconds now() = 0;
        virtual void sleepFor(std::chrono::nanoseconds duration) = 0;
    };

    explicit RateLimiter(std::shared_ptr<Clock> clock = {});
    RateLimiter(const RateLimiter &) = delete;
    RateLimiter &operator=(const RateLimiter &) = delete;

    /// 0 (or less) lets everything through.
    void setBytesPerSecond(qint64 bytesPerSecond);
    qint64 bytesPerSecond() const;

    /// Waits until @p bytes may be moved under the limit; returns at once without a limit,
    /// and early when @p cancellation is cancelled or the limit changes.
    void take(qint64 bytes, const TransferCancellation *cancellation = nullptr);

private:
    const std::shared_ptr<Clock> m_clock;
    mutable std::mutex m_mutex;
    qint64 m_bytesPerSecond = 0;
    /// When the bytes taken so far are all due under the limit.
    std::chrono::nanoseconds m_dueAt {0};
    /// Counts changes of the limit, so that a wait on an old limit ends.
    quint64 m_generation = 0;
};

} // namespace Orvanta
