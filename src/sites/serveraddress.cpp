/*
 * Converts between address text, ServerAddress and Site. The schemes table serves both directions:
 * parse() finds a row by name and takes protocol, security and default port from it, while
 * toString() finds the row from protocol and security. Text that cannot be used comes back from
 * parse() as a Refusal with a translated reason.
 */
#include "sites/serveraddress.h"

#include <algorithm>

#include <QCoreApplication>
#include <QUrl>

namespace Orvanta {

namespace {

/// What each scheme means; another protocol adds its row here.
struct Scheme
{
    QLatin1String name;
    RemoteProtocol protocol;
    ConnectionSecurity security;
    qint64 defaultPort;
};

// "ftp" asks for TLS as a new site does: an address never turns encryption off by itself.
constexpr Scheme schemes[] = {
    {QLatin1String("ftp"), RemoteProtocol::ftp, ConnectionSecurity::requireTLS, 21},
    {QLatin1String("ftps"), RemoteProtocol::ftp, ConnectionSecurity::implicitTLS, 990},
    // SFTP has no FTP security of its own; a site keeps the one it had.
    {QLatin1String("sftp"), RemoteProtocol::sftp, ConnectionSecurity::requireTLS, 22},
};

const Scheme *schemeNamed(const QString &name)
{
    for (const Scheme &scheme : schemes)
        if (name.compare(scheme.name, Qt::CaseInsensitive) == 0)
            return &scheme;
    return nullptr;
}

// For SFTP the protocol alone decides, whatever security the address carries. For FTP the security
// must match as well, so plain FTP finds no row and gives nullptr.
const Scheme *schemeOf(const ServerAddress &address)
{
    for (const Scheme &scheme : schemes)
        if (scheme.protocol == address.protocol
            && (address.protocol == RemoteProtocol::sftp || scheme.security == address.security))
            return &scheme;
    return nullptr;
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Orvanta::ServerAddress", text);
}

} // namespace

std::variant<ServerAddress, ServerAddress::Refusal> ServerAddress::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.contains(u' ') || hasControlCharacter(trimmed))
        return Refusal {tr("An address has no spaces or control characters.")};
    const QUrl url(trimmed, QUrl::StrictMode);
    const Scheme *scheme = schemeNamed(url.scheme());
    if (!url.isValid() || url.scheme().isEmpty())
        return Refusal {tr("This is not an address of a server.")};
    if (!scheme)
        return Refusal {tr("Addresses starting with \"%1:\" are not supported.").arg(url.scheme())};
    if (url.host().isEmpty())
        return Refusal {tr("The address names no server.")};
    if (url.hasQuery() || url.hasFragment())
        return Refusal {tr("An address of a server has no \"?\" or \"#\" part.")};
    // An empty port ("host:") is the scheme's own, as for any address; one too large or
    // not a number has made the address invalid already.
    const int port = url.port();
    if (port == 0)
        return Refusal {tr("The port must be a number from 1 to 65535.")};

    ServerAddress address;
    address.protocol = scheme->protocol;
    address.security = scheme->security;
    // Decoding can bring in what the check of the raw text could not see: "%0A" becomes a line
    // feed and "%20" a space. The parts are therefore checked again below, where a space is
    // refused in the host only.
    address.host = url.host(QUrl::FullyDecoded);
    address.port = port > 0 ? port : scheme->defaultPort;
    address.username = url.userName(QUrl::FullyDecoded);
    // The colon tells an empty password from none: "ann:@host" sets an empty one, "ann@host"
    // leaves it unset. The encoded form is searched because a colon within the name appears there
    // as %3A.
    if (url.userInfo(QUrl::FullyEncoded).contains(u':'))
        address.password = url.password(QUrl::FullyDecoded);
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.isEmpty())
        address.path = path;
    // Decoded parts must still be what a command can carry.
    for (const QString *part : {&address.host, &address.username, &address.path})
        if (hasControlCharacter(*part) || part->contains(QChar(0)))
            return Refusal {tr("The address holds characters a server cannot be sent.")};
    if (address.password && hasControlCharacter(*address.password))
        return Refusal {tr("The address holds characters a server cannot be sent.")};
    if (address.host.contains(u' '))
        return Refusal {tr("An address has no spaces or control characters.")};
    return address;
}

QString ServerAddress::toString() const
{
    QUrl url;
    const Scheme *scheme = schemeOf(*this);
    url.setScheme(scheme ? QString(scheme->name) : QStringLiteral("ftp"));
    url.setHost(host);
    // Without a row the scheme falls back to "ftp" and the port is always written, even 21. With
    // one, only a port other than the default is.
    if (!scheme || port != scheme->defaultPort)
        url.setPort(int(port));
    // The password is never written into the text.
    url.setUserName(username);
    if (path != QStringLiteral("/"))
        url.setPath(path);
    return url.toString(QUrl::FullyEncoded);
}

ServerAddress ServerAddress::of(const Site &site)
{
    ServerAddress address;
    address.protocol = site.protocol;
    address.security = site.security;
    address.host = site.host;
    address.port = site.port;
    address.username = site.username;
    return address;
}

// The site is named after its host. Path and password are not carried over, so a caller that needs
// them must take them from the address.
Site ServerAddress::toSite() const
{
    Site site;
    site.name = host;
    site.host = host;
    site.port = port;
    site.username = username;
    site.security = security;
    site.protocol = protocol;
    return site;
}

} // namespace Orvanta
