// Demo helper: saves one site through the site store, the way the site editor does, so the
// demo starts with a ready site whose password lives in the (throwaway) secret store. The
// site requires TLS; with a fingerprint it trusts that certificate, as if the user had.
//   orvanta-demo-seed-site NAME HOST PORT USERNAME PASSWORD [SHA256-FINGERPRINT]

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "common/textrules.h"
#include "sites/keychainstore.h"
#include "sites/sitestore.h"

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool withPin = arguments.size() == 7;
    const std::optional<qint64> port = arguments.size() == 6 || withPin
        ? Orvanta::parseDecimalInteger(arguments.at(3))
        : std::nullopt;
    const std::optional<Orvanta::CertificateFingerprint> pin
        = withPin ? Orvanta::CertificateFingerprint::fromText(arguments.at(6)) : std::nullopt;
    if (!port || (withPin && !pin)) {
        std::fputs("usage: orvanta-demo-seed-site NAME HOST PORT USERNAME PASSWORD "
                   "[SHA256-FINGERPRINT]\n",
            stderr);
        return 2;
    }
    Orvanta::KeychainStore secrets;
    Orvanta::SiteStore store(secrets);
    Orvanta::Site site;
    site.name = arguments.at(1);
    site.host = arguments.at(2);
    site.port = *port;
    site.username = arguments.at(4);
    site.color = Orvanta::SiteColor::blue;
    site.security = Orvanta::ConnectionSecurity::requireTLS;
    site.pinnedCertificate = pin;
    store.add(site, arguments.at(5));
    if (store.password(site) != arguments.at(5)) {
        std::fputs("the secret store did not keep the password\n", stderr);
        return 1;
    }
    return 0;
}
