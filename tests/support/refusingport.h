#pragma once

#include <QtGlobal>

namespace Orvanta::Testing {

/// @brief A loopback TCP port where every connection is refused, for as long as this lives:
/// a socket is bound to it and never listens. A port whose listener was merely closed could
/// be taken by another test's server in the meantime; this one no other socket can bind.
class RefusingPort final
{
public:
    RefusingPort();
    ~RefusingPort();

    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace Orvanta::Testing
