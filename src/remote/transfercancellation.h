#pragma once

#include <mutex>

namespace Orvanta {

/// @brief Stops one upload or download from any thread. cancel() cuts the socket the engine
/// has attached at once (over FTP the data connection, which the engine then ends on its
/// control connection with ABOR; the control connection itself while the server's
/// confirmation is awaited), and the operation fails with FTPError::cancelled. An engine
/// that attaches nothing sees isCancelled() between its steps. Cancelling before the
/// transfer has attached makes it fail as soon as it would. Handed to a connect, it cuts
/// the connection while that is made and authenticates.
class TransferCancellation final
{
public:
    TransferCancellation() = default;
    TransferCancellation(const TransferCancellation &) = delete;
    TransferCancellation &operator=(const TransferCancellation &) = delete;

    void cancel();
    bool isCancelled() const;

    /// For the engine: the socket a cancel cuts. attach() returns false, attaching
    /// nothing, when the transfer is cancelled already.
    bool attach(int dataDescriptor);
    void detach();

private:
    mutable std::mutex m_mutex;
    int m_dataDescriptor = -1;
    bool m_cancelled = false;
};

} // namespace Orvanta
