#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "remote/ftperror.h"
#include "support/ftpfuturewait.h"
#include "support/ftpscriptedclient.h"
#include "support/scriptedftppeer.h"

namespace Orvanta::Testing {

/// An error's description, or "(no error)", so that one comparison shows both sides.
inline QString descriptionOf(const std::optional<FTPError> &error)
{
    return error ? error->errorDescription() : QStringLiteral("(no error)");
}

/// The expected description: "(no error)" for an empty one.
inline QString expectedDescription(const QString &error)
{
    return error.isEmpty() ? QStringLiteral("(no error)") : error;
}

/// One scripted exchange: a peer plays server on its first connection, the test drives a
/// client of it (clientOf()) through exchange, the client disconnects, and the command lines
/// that connection received are returned once the server has finished. The client must
/// connect exactly once.
inline QList<QByteArray> scriptedExchange(ScriptedFtpPeer::Handler server,
    const std::function<void(FTPClient &)> &exchange,
    std::chrono::milliseconds socketTimeout = std::chrono::milliseconds(10000))
{
    ScriptedFtpPeer peer(std::move(server));
    const auto client = clientOf(peer, socketTimeout);
    exchange(*client);
    ftpErrorOf(client->disconnect());
    if (!peer.waitForHandled(1)) {
        ADD_FAILURE() << "the scripted server did not finish";
        return {};
    }
    EXPECT_EQ(peer.connectionCount(), 1);
    return peer.commands(0);
}

} // namespace Orvanta::Testing
