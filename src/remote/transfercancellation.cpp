#include "remote/transfercancellation.h"

#include <sys/socket.h>

namespace Orvanta {

void TransferCancellation::cancel()
{
    // Under the lock, so the descriptor cannot be closed and reused between the check
    // and the shutdown: the engine detaches before it closes.
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_dataDescriptor >= 0)
        ::shutdown(m_dataDescriptor, SHUT_RDWR);
}

bool TransferCancellation::isCancelled() const
{
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool TransferCancellation::attach(int dataDescriptor)
{
    const std::lock_guard lock(m_mutex);
    if (m_cancelled)
        return false;
    m_dataDescriptor = dataDescriptor;
    return true;
}

void TransferCancellation::detach()
{
    const std::lock_guard lock(m_mutex);
    m_dataDescriptor = -1;
}

} // namespace Orvanta
