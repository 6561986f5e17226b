#pragma once

#include <QDialog>

#include "remote/serveridentity.h"

namespace Orvanta {

/// @brief What identifies the server of the protected connection, opened from the connection
/// bar's lock: a sentence on how the connection is protected, the certificate's (TLS) or the
/// host key's (SSH) details laid out as on the trust sheet, and OK (Escape too) to close it.
class CertificateWindow final : public QDialog
{
    Q_OBJECT

public:
    CertificateWindow(const ServerIdentity &identity, QWidget *parent);
};

} // namespace Orvanta
