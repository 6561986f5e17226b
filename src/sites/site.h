#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include "common/certificatefingerprint.h"
#include "common/connectionsecurity.h"
#include "common/remoteprotocol.h"
#include "sites/folderpair.h"
#include "sites/sitecolor.h"

namespace Orvanta {

/// @brief One saved server, compared field by field. A default-made site gets a new random
/// id, empty texts, port 21, no colour, FTP with TLS required and no trusted certificate.
struct Site
{
    QUuid id = QUuid::createUuid();
    QString name;
    QString host;
    qint64 port = 21;
    QString username;
    std::optional<SiteColor> color;
    ConnectionSecurity security = ConnectionSecurity::requireTLS;
    /// A certificate the user chose to trust for this site although it failed the checks.
    std::optional<CertificateFingerprint> pinnedCertificate;
    /// FTP (with the security above) or SFTP, which ignores the security and the certificate.
    RemoteProtocol protocol = RemoteProtocol::ftp;
    /// For SFTP, the private key to log in with besides the agent's; empty: the default keys.
    QString identityFile;
    /// The folders synchronised with this site, the one used last first.
    QList<FolderPair> folderPairs;

    friend bool operator==(const Site &, const Site &) = default;
};

size_t qHash(const Site &site, size_t seed = 0) noexcept;

} // namespace Orvanta

Q_DECLARE_METATYPE(Orvanta::Site)
