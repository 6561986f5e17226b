#pragma once

#include <chrono>
#include <memory>

#include <QByteArray>
#include <QList>

#include "ftp/ftpclient.h"
#include "ftp/private/clientfactory.h"
#include "support/scriptedftppeer.h"

namespace Orvanta::Testing {

/// A client of a scripted peer with user "user" and password "secret". Its sockets give up
/// after ten seconds unless the test asks for a shorter timeout.
inline std::shared_ptr<FTPClient> clientOf(const ScriptedFtpPeer &peer,
    std::chrono::milliseconds socketTimeout = std::chrono::milliseconds(10000))
{
    FTPClient::Configuration configuration;
    configuration.host = peer.host();
    configuration.port = peer.port();
    configuration.username = QStringLiteral("user");
    configuration.password = QStringLiteral("secret");
    return Private::ClientFactory::create(configuration, socketTimeout);
}

/// The command lines a peer receives from clientOf() while it logs in.
inline QList<QByteArray> loginLines()
{
    return {"USER user", "PASS secret", "TYPE I"};
}

/// The login followed by @p more.
inline QList<QByteArray> afterLogin(const QList<QByteArray> &more)
{
    return loginLines() + more;
}

} // namespace Orvanta::Testing
