/*
 * Builds a window that says how a connection is encrypted and shows what identifies its server.
 * The kind of identity in the variant picks both the sentence and the details widget: a host key
 * means SSH, a certificate means TLS. Everything is built in the constructor, and OK closes the
 * window.
 */
#include "ui/trust/certificatewindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/trust/certificatedetails.h"
#include "ui/trust/hostkeydetails.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

// The width the details wrap at, as on the trust sheet.
constexpr int textWidth = 500;

} // namespace

CertificateWindow::CertificateWindow(const ServerIdentity &identity, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CertificateWindow"));
    // Null when the identity is no host key. The else branch below then reads a CertificateInfo,
    // and std::get() would throw for any other alternative.
    const auto *key = std::get_if<HostKeyInfo>(&identity);
    setWindowTitle(tr("Encrypted Connection"));
    setWindowModality(Qt::WindowModal);
    // Closing deletes the window, so create it with new and do not use a plain pointer to it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(10);
    auto *heading = new QLabel(key ? tr("The connection is encrypted with SSH.")
                                   : tr("The connection is encrypted with TLS."),
        this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setMinimumWidth(textWidth);
    heading->setFont(TextStyle::headline(font()));
    layout->addWidget(heading);
    if (key)
        layout->addWidget(new HostKeyDetails(hostKeyDetailRows(*key), this));
    else
        layout->addWidget(new CertificateDetails(std::get<CertificateInfo>(identity), this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

} // namespace Orvanta
