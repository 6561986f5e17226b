#pragma once

#include <optional>

#include <QByteArray>
#include <QList>

#include "remote/connectionconfiguration.h"
#include "transfers/transfer.h"

namespace Orvanta {

/// @brief One transfer of the queue file with the server it goes to (without password).
struct SavedTransfer
{
    Transfer transfer;
    ConnectionConfiguration server;
};

/// Reads the queue file: a JSON object whose "transfers" array holds one object per transfer.
/// Anything that is not exactly that, down to one bad member of one transfer, gives nothing.
std::optional<QList<SavedTransfer>> decodeQueueFile(const QByteArray &bytes);

/// Writes the queue file: per transfer its id, direction, state, local file, remote path,
/// error, whether it continues its destination or left a part on the server, its site's name,
/// and its server's protocol, host, port, user name and security. Never a password.
QByteArray encodeQueueFile(const QList<SavedTransfer> &transfers);

} // namespace Orvanta
