#pragma once

#include <mutex>

namespace Orvanta {

/// @brief Stops one upload or download from any thread. cancel() cuts the transfer's data
/// connection at once; the engine then ends the transfer on its control connection (ABOR)
/// and the operation fails with FTPError::cancelled. Cancelling before the transfer has
/// opened its data connection makes it fail as soon as it would; cancelling while the
/// server's confirmation is awaited cuts the control connection instead.
class TransferCancellation final
{
public:
    TransferCancellation() = default;
    TransferCancellation(const TransferCancellation &) = delete;
    TransferCancellation &operator=(const TransferCancellation &) = delete;

    void cancel();
    bool isCancelled() const;

    /// For the engine: the socket a cancel cuts (the data connection, or the control
    /// connection while the server's confirmation is awaited). attach() returns false,
    /// attaching nothing, when the transfer is cancelled already.
    bool attach(int dataDescriptor);
    void detach();

private:
    mutable std::mutex m_mutex;
    int m_dataDescriptor = -1;
    bool m_cancelled = false;
};

} // namespace Orvanta
