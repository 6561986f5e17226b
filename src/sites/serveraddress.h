#pragma once

#include <optional>
#include <variant>

#include <QString>

#include "common/connectionsecurity.h"
#include "common/remoteprotocol.h"
#include "sites/site.h"

namespace Orvanta {

/// @brief A server and folder given as an address ("ftp://user@host:port/path"): what a
/// link or the command line names. The password an address may carry is for that one
/// connection: it is never part of the text made from an address, nor of its site.
struct ServerAddress
{
    RemoteProtocol protocol = RemoteProtocol::ftp;
    ConnectionSecurity security = ConnectionSecurity::requireTLS;
    QString host;
    qint64 port = 21;
    QString username;
    std::optional<QString> password;
    /// The folder to open, "/" when the address names none.
    QString path = QStringLiteral("/");

    /// Why a text is not an address, in words for the user.
    struct Refusal
    {
        QString reason;
    };

    /// Reads an address of one of the schemes offered (ftp, ftps); the parts are
    /// percent-decoded. Spaces, control characters, a port outside 1 to 65535, a query or
    /// a fragment are refused.
    static std::variant<ServerAddress, Refusal> parse(const QString &text);

    /// The address without its password, percent-encoded as needed: what may be kept or
    /// shown.
    QString toString() const;
    /// The address of @p site's server and its top folder, without a password.
    static ServerAddress of(const Site &site);
    /// A site for this server (not saved), named after its host; the path and the password
    /// are not part of it.
    Site toSite() const;

    friend bool operator==(const ServerAddress &, const ServerAddress &) = default;
};

} // namespace Orvanta
