#pragma once

#include <optional>

#include <QByteArray>

namespace Orvanta::Tool {

/// @brief A one-line transfer progress bar on standard error, drawn only when standard
/// error is a terminal. Updates come from the I/O thread, one at a time; finish() after
/// the transfer has ended.
class ProgressBar final
{
public:
    explicit ProgressBar(bool enabled);

    /// @p detail follows the bytes on the line ("12 of 40 files").
    void update(qint64 bytes, std::optional<qint64> total, const QByteArray &detail = {});
    /// Ends the line if anything was drawn.
    void finish();

private:
    bool m_enabled;
    bool m_drawn = false;
    qint64 m_lastStep = -1;
    QByteArray m_lastDetail;
};

} // namespace Orvanta::Tool
