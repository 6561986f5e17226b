/*
 * Supplies the texts and detail rows for two sheets about SSH host keys and leaves layout and
 * buttons to TrustSheet. For an unknown key the trust text is set, which gives the sheet its trust
 * button; for a changed key it stays empty and only Cancel is offered. Neither sheet stores a key:
 * the choice to trust leaves through the base class's trustRequested() signal.
 */
#include "ui/trust/hostkeysheets.h"

#include <QDir>

#include "ui/trust/hostkeydetails.h"

namespace Orvanta {

namespace {

TrustSheet::Texts unknownKeyTexts(const QString &siteName, const QString &ownKnownHostsFile)
{
    TrustSheet::Texts texts;
    texts.title = TrustHostKeySheet::tr("Host Key Not Trusted");
    texts.heading
        = TrustHostKeySheet::tr("The host key of \u201c%1\u201d is not known.").arg(siteName);
    texts.explanation = TrustHostKeySheet::tr(
        "Compare the fingerprint with the one the server's administrator gives you. Trusting "
        "the key adds it to Orvanta's own known hosts (%1); Orvanta then connects to this "
        "server only while it presents exactly this key.")
                            .arg(ownKnownHostsFile);
    texts.trust = TrustHostKeySheet::tr("Trust This Host Key");
    return texts;
}

/// What to do once the change is known to be harmless; nothing in the window does it.
QString removalAdvice(const HostKeyInfo &known)
{
    const QString userFile = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
    // Both paths are cleaned so that a doubled slash or a "/./" does not hide a match; symbolic
    // links are not resolved. The command fits this file only, because ssh-keygen -R edits the
    // user's own known_hosts when no other file is named.
    if (QDir::cleanPath(known.knownHostsFile) == QDir::cleanPath(userFile))
        return ChangedHostKeySheet::tr(
            "If you know why the key changed, remove the old one with the command "
            "\u201cssh-keygen -R %1\u201d and connect again.")
            .arg(hostKeyServerName(known));
    // Passing both values to one arg() call fills the placeholders in a single pass, so a "%2"
    // inside the server name would not be replaced.
    return ChangedHostKeySheet::tr(
        "If you know why the key changed, remove the line for %1 from %2 and connect again.")
        .arg(hostKeyServerName(known), known.knownHostsFile);
}

TrustSheet::Texts changedKeyTexts(const QString &siteName, const HostKeyInfo &known)
{
    TrustSheet::Texts texts;
    texts.title = ChangedHostKeySheet::tr("Host Key Changed");
    texts.heading
        = ChangedHostKeySheet::tr("The host key of \u201c%1\u201d has changed.").arg(siteName);
    texts.warning = ChangedHostKeySheet::tr(
        "The server presents another key than the one %1 holds for it. This may be an "
        "attack: someone may be intercepting the connection. The server may also have been "
        "set up anew. Orvanta does not connect to it.")
                        .arg(known.knownHostsFile);
    texts.explanation = removalAdvice(known);
    // The trust text is left empty, and that is what keeps the trust button off this sheet.
    return texts;
}

QList<CertificateDetailRow> changedKeyRows(const HostKeyInfo &offered, const HostKeyInfo &known)
{
    // The key type stands in front of each fingerprint instead of in a row of its own, since the
    // two keys may differ in type as well. Both fingerprint keys end in "ingerprint", which gets
    // them the fixed-width font in layOutDetailRows().
    return {
        {QStringLiteral("server"), TrustHostKeySheet::tr("Server:"), hostKeyServerName(offered)},
        {QStringLiteral("fingerprint"), ChangedHostKeySheet::tr("Offered key:"),
            offered.keyType + u' ' + offered.fingerprint},
        {QStringLiteral("knownFingerprint"), ChangedHostKeySheet::tr("Known key:"),
            known.keyType + u' ' + known.fingerprint},
        {QStringLiteral("knownHostsFile"), ChangedHostKeySheet::tr("Known from:"),
            known.knownHostsFile},
    };
}

} // namespace

// The details are created without a parent because the sheet is not yet constructed while the base
// class's arguments are evaluated; TrustSheet adopts them.
TrustHostKeySheet::TrustHostKeySheet(const QString &siteName, const HostKeyInfo &offered,
    const QString &ownKnownHostsFile, QWidget *parent)
    : TrustSheet(unknownKeyTexts(siteName, ownKnownHostsFile),
        new HostKeyDetails(hostKeyDetailRows(offered), nullptr), parent)
{
    setObjectName(QStringLiteral("TrustHostKeySheet"));
}

ChangedHostKeySheet::ChangedHostKeySheet(
    const QString &siteName, const HostKeyInfo &offered, const HostKeyInfo &known, QWidget *parent)
    : TrustSheet(changedKeyTexts(siteName, known),
        new HostKeyDetails(changedKeyRows(offered, known), nullptr), parent)
{
    setObjectName(QStringLiteral("ChangedHostKeySheet"));
}

} // namespace Orvanta
