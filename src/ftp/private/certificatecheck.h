#pragma once

#include <optional>

#include <QString>

#include "common/certificatefingerprint.h"
#include "remote/certificateinfo.h"

using SSL = struct ssl_st;

namespace Orvanta::Private {

/// The fingerprint of the certificate the peer of a finished handshake presented; throws
/// tlsFailed when it presented none.
CertificateFingerprint peerFingerprint(SSL *ssl);

/// Accepts the peer's certificate when it is the pinned one, or, with nothing pinned, when
/// the system's (and any extra) authorities vouch for it and it names @p host, and returns
/// it with how it was trusted as the reason. Otherwise throws untrustedCertificate with
/// what the user needs to decide.
CertificateInfo checkPeerCertificate(
    SSL *ssl, const QString &host, const std::optional<CertificateFingerprint> &pinned);

} // namespace Orvanta::Private
