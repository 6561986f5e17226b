#pragma once

#include <QDialog>

#include "remote/certificateinfo.h"

namespace Orvanta {

/// @brief The certificate of the encrypted connection, opened from the connection bar's
/// lock: a sentence on how the connection is protected, the certificate's details laid out
/// as on the trust sheet, and OK (Escape too) to close it.
class CertificateWindow final : public QDialog
{
    Q_OBJECT

public:
    CertificateWindow(const CertificateInfo &certificate, QWidget *parent);
};

} // namespace Orvanta
