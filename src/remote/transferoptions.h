#pragma once

#include <memory>
#include <optional>

#include <QString>

namespace Orvanta {

class RateLimiter;
class TransferCancellation;

/// @brief How RemoteClient::upload and RemoteClient::download run.
struct TransferOptions
{
    /// Stops the transfer when cancelled; it then fails with FTPError::cancelled.
    std::shared_ptr<TransferCancellation> cancellation;
    /// Where a download keeps its bytes until the server confirms them. The file is
    /// kept when the download fails (not when it is cancelled, nor once the engines are
    /// shut down), and a later download into it continues after the bytes it holds when
    /// the server can resume (supportsResume), or else starts over.
    /// Empty: a temporary file of the engine's own, removed on failure.
    QString partialPath;
    /// The destination's bytes are kept and the transfer continues after them: a download
    /// appends to the local file in place, an upload sends the rest of the local file after
    /// the size the server gives. Fails, changing nothing, when the server cannot resume or
    /// the destination is longer than the source; a destination as long as the source is
    /// left as it is.
    bool continueDestination = false;
    /// The limit the transfer's bytes are taken from, shared with other transfers; without
    /// one they move as fast as they go.
    std::shared_ptr<RateLimiter> rateLimiter;
    /// A download's size in bytes as a listing gave it a moment ago: the server is not asked
    /// again, and the download still fails when fewer bytes arrive.
    std::optional<qint64> knownSize;
};

} // namespace Orvanta
