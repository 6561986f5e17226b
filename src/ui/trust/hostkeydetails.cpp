/*
 * Describes an SSH host key in the same kind of rows that certificates use, for a widget or as
 * plain text. hostKeyDetailRows() makes the rows for one key. The widget takes finished rows
 * instead of a key, so a caller can show a different set.
 */
#include "ui/trust/hostkeydetails.h"

#include <QCoreApplication>

namespace Orvanta {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HostKeyDetails", text);
}

} // namespace

QString hostKeyServerName(const HostKeyInfo &key)
{
    // Host "example" stays "example" on port 22 and becomes "[example]:2222" on port 2222.
    return key.port == 22 ? key.host : QStringLiteral("[%1]:%2").arg(key.host).arg(key.port);
}

QList<CertificateDetailRow> hostKeyDetailRows(const HostKeyInfo &key)
{
    QList<CertificateDetailRow> rows = {
        {QStringLiteral("server"), tr("Server:"), hostKeyServerName(key)},
        {QStringLiteral("keyType"), tr("Key type:"), key.keyType},
        {QStringLiteral("fingerprint"), tr("Fingerprint:"), key.fingerprint},
    };
    // With an empty path the list stays at three rows, rather than showing a label without a
    // value.
    if (!key.knownHostsFile.isEmpty())
        rows.append({QStringLiteral("knownHostsFile"), tr("Known from:"), key.knownHostsFile});
    return rows;
}

QString hostKeyDetailText(const HostKeyInfo &key)
{
    QStringList lines;
    for (const CertificateDetailRow &row : hostKeyDetailRows(key))
        lines.append(row.label + u' ' + row.value);
    return lines.join(u'\n');
}

HostKeyDetails::HostKeyDetails(const QList<CertificateDetailRow> &rows, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HostKeyDetails"));
    layOutDetailRows(rows, this);
}

} // namespace Orvanta
