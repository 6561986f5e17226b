/*
 * Keeps a short list of servers in the user's settings. remember() reads it through list(), moves
 * the address to the front and writes the whole array again. Since list() skips entries it cannot
 * read, the next remember() also removes them from the settings.
 */
#include "sites/recentaddresses.h"

#include <QSettings>

#include "sites/sitesecurity.h"

namespace Orvanta::RecentAddresses {

namespace {

const QString group = QStringLiteral("QuickConnect/recent");
const QString addressKey = QStringLiteral("address");
const QString securityKey = QStringLiteral("security");

QSettings settings()
{
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("Orvanta"));
}

} // namespace

QList<ServerAddress> list()
{
    QSettings stored = settings();
    QList<ServerAddress> kept;
    const int size = stored.beginReadArray(group);
    for (int i = 0; i < size && kept.size() < limit; ++i) {
        stored.setArrayIndex(i);
        // A hand-edited file may hold anything: only what still reads is offered.
        const auto parsed = ServerAddress::parse(stored.value(addressKey).toString());
        const std::optional<ConnectionSecurity> security
            = connectionSecurityFromRawValue(stored.value(securityKey).toString());
        if (!std::holds_alternative<ServerAddress>(parsed) || !security)
            continue;
        ServerAddress address = std::get<ServerAddress>(parsed);
        // The stored security replaces the one the scheme implies: plain FTP is written as "ftp",
        // which parse() reads as requiring TLS.
        address.security = *security;
        address.password.reset();
        kept.append(address);
    }
    stored.endArray();
    return kept;
}

void remember(ServerAddress address)
{
    address.password.reset();
    address.path = QStringLiteral("/");
    QList<ServerAddress> kept = list();
    // Password and folder were levelled above, so neither makes a known server look new.
    kept.removeAll(address);
    kept.prepend(address);
    QSettings stored = settings();
    // The old array goes first, so no entry of a longer one stays behind.
    stored.remove(group);
    stored.beginWriteArray(group, int(std::min(kept.size(), limit)));
    for (int i = 0; i < kept.size() && i < limit; ++i) {
        stored.setArrayIndex(i);
        stored.setValue(addressKey, kept.at(i).toString());
        stored.setValue(securityKey, rawValue(kept.at(i).security));
    }
    stored.endArray();
}

} // namespace Orvanta::RecentAddresses
