#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "remote/hostkeyinfo.h"
#include "ui/trust/certificatedetails.h"

namespace Orvanta {

/// "host" for port 22, "[host]:port" otherwise, as known-hosts files name a server.
QString hostKeyServerName(const HostKeyInfo &key);

/// The lines a user checks a host key by: the server, the key type, the SHA-256
/// fingerprint as ssh-keygen prints it, and the known-hosts file that holds it, if any.
QList<CertificateDetailRow> hostKeyDetailRows(const HostKeyInfo &key);

/// The same rows as plain text, one "label value" per line.
QString hostKeyDetailText(const HostKeyInfo &key);

/// @brief A host key laid out for checking, as CertificateDetails lays out a certificate.
class HostKeyDetails final : public QWidget
{
    Q_OBJECT

public:
    HostKeyDetails(const QList<CertificateDetailRow> &rows, QWidget *parent);

    QList<std::pair<QString, QString>> shownRows() const { return shownDetailRows(this); }
};

} // namespace Orvanta
