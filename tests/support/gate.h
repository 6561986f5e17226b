#pragma once

#include <chrono>
#include <future>

namespace Orvanta::Testing {

/// @brief A gate one thread waits at until another opens it, for 20 seconds at most, so
/// that a broken test fails instead of hanging. Opened once.
class Gate final
{
public:
    void open() { m_promise.set_value(); }
    void wait() const { m_future.wait_for(std::chrono::seconds(20)); }
    bool isOpen() const
    {
        return m_future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

private:
    std::promise<void> m_promise;
    std::shared_future<void> m_future = m_promise.get_future().share();
};

} // namespace Orvanta::Testing
