// Demo helper: saves one site through the site store, the way the site editor does, so the
// demo starts with a ready site. An FTP site requires TLS and keeps its password in the
// (throwaway) secret store; with a fingerprint it trusts that certificate, as if the user had.
// An SFTP site logs in with its own key file; its host key is trusted in the demo's own
// known-hosts file, which the demo script writes.
//   orvanta-demo-seed-site NAME HOST PORT USERNAME PASSWORD [SHA256-FINGERPRINT]
//   orvanta-demo-seed-site --sftp NAME HOST PORT USERNAME KEY-FILE

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "common/textrules.h"
#include "sites/keychainstore.h"
#include "sites/sitestore.h"

namespace {

int usage()
{
    std::fputs("usage: orvanta-demo-seed-site NAME HOST PORT USERNAME PASSWORD "
               "[SHA256-FINGERPRINT]\n"
               "       orvanta-demo-seed-site --sftp NAME HOST PORT USERNAME KEY-FILE\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const bool sftp = arguments.size() == 7 && arguments.at(1) == u"--sftp";
    if (sftp)
        arguments.removeAt(1);
    const bool withPin = !sftp && arguments.size() == 7;
    const std::optional<qint64> port = arguments.size() == 6 || withPin
        ? Orvanta::parseDecimalInteger(arguments.at(3))
        : std::nullopt;
    const std::optional<Orvanta::CertificateFingerprint> pin
        = withPin ? Orvanta::CertificateFingerprint::fromText(arguments.at(6)) : std::nullopt;
    if (!port || (withPin && !pin))
        return usage();
    Orvanta::KeychainStore secrets;
    Orvanta::SiteStore store(secrets);
    Orvanta::Site site;
    site.name = arguments.at(1);
    site.host = arguments.at(2);
    site.port = *port;
    site.username = arguments.at(4);
    if (sftp) {
        site.color = Orvanta::SiteColor::green;
        site.protocol = Orvanta::RemoteProtocol::sftp;
        site.identityFile = arguments.at(5);
        store.add(site, QString());
        return 0;
    }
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
