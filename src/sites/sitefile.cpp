#include "sites/sitefile.h"

#include <limits>

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "sites/sitesecurity.h"

namespace Orvanta {

namespace {

const QString colorKey = QStringLiteral("color");
const QString directionKey = QStringLiteral("direction");
const QString folderPairsKey = QStringLiteral("folderPairs");
const QString localPathKey = QStringLiteral("localPath");
const QString remotePathKey = QStringLiteral("remotePath");
const QString hostKey = QStringLiteral("host");
const QString idKey = QStringLiteral("id");
const QString identityFileKey = QStringLiteral("identityFile");
const QString nameKey = QStringLiteral("name");
const QString pinnedCertificateKey = QStringLiteral("pinnedCertificate");
const QString portKey = QStringLiteral("port");
const QString protocolKey = QStringLiteral("protocol");
const QString securityKey = QStringLiteral("security");
const QString usernameKey = QStringLiteral("username");

std::optional<QString> readString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

/// Only the 36-character form, in either case; no braces, no other layout.
std::optional<QUuid> readId(const QJsonObject &object)
{
    const std::optional<QString> text = readString(object, idKey);
    if (!text || text->size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? text->at(i) != u'-' : !isHexDigit(text->at(i)))
            return std::nullopt;
    }
    return QUuid::fromString(*text);
}

/// A port is a number whose value is a whole 64-bit integer. A number the JSON reader
/// cannot take as an integer arrives as a double, and every text a little below the
/// smallest 64-bit value rounds to exactly that value; so the smallest value, which no
/// port ever has, is refused with them.
std::optional<qint64> readPort(const QJsonObject &object)
{
    const QJsonValue value = object.value(portKey);
    if (!value.isDouble())
        return std::nullopt;
    const QCborValue number = QCborValue::fromJsonValue(value);
    if (!number.isInteger() || number.toInteger() == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return number.toInteger();
}

/// Absent and null both mean no colour, which is the outer nothing-inside.
std::optional<std::optional<SiteColor>> readColor(const QJsonObject &object)
{
    const QJsonValue value = object.value(colorKey);
    if (value.isUndefined() || value.isNull())
        return std::optional<SiteColor>();
    if (!value.isString())
        return std::nullopt;
    const std::optional<SiteColor> color = siteColorFromRawValue(value.toString());
    if (!color)
        return std::nullopt;
    return color;
}

/// A file written before sites had a security setting lacks the key; those sites were
/// plain FTP and stay so.
std::optional<ConnectionSecurity> readSecurity(const QJsonObject &object)
{
    const QJsonValue value = object.value(securityKey);
    if (value.isUndefined())
        return ConnectionSecurity::plain;
    if (!value.isString())
        return std::nullopt;
    return connectionSecurityFromRawValue(value.toString());
}

/// A file written before sites had a protocol lacks the key; those sites were FTP.
std::optional<RemoteProtocol> readProtocol(const QJsonObject &object)
{
    const QJsonValue value = object.value(protocolKey);
    if (value.isUndefined())
        return RemoteProtocol::ftp;
    if (!value.isString())
        return std::nullopt;
    return remoteProtocolFromRawValue(value.toString());
}

/// Absent and null both mean no key file of the site's own.
std::optional<QString> readIdentityFile(const QJsonObject &object)
{
    const QJsonValue value = object.value(identityFileKey);
    if (value.isUndefined() || value.isNull())
        return QString();
    return readString(object, identityFileKey);
}

/// Absent and null both mean no trusted certificate, which is the outer nothing-inside.
std::optional<std::optional<CertificateFingerprint>> readPinnedCertificate(
    const QJsonObject &object)
{
    const QJsonValue value = object.value(pinnedCertificateKey);
    if (value.isUndefined() || value.isNull())
        return std::optional<CertificateFingerprint>();
    if (!value.isString())
        return std::nullopt;
    const std::optional<CertificateFingerprint> fingerprint
        = CertificateFingerprint::fromText(value.toString());
    if (!fingerprint)
        return std::nullopt;
    return fingerprint;
}

std::optional<FolderPair> readFolderPair(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QString> remotePath = readString(object, remotePathKey);
    const std::optional<QString> localPath = readString(object, localPathKey);
    const std::optional<QString> direction = readString(object, directionKey);
    if (!remotePath || !localPath || !direction)
        return std::nullopt;
    const std::optional<FolderPair::Direction> parsed = folderPairDirectionFromRawValue(*direction);
    if (!parsed)
        return std::nullopt;
    return FolderPair {*remotePath, *localPath, *parsed};
}

/// A file written before sites remembered folder pairs lacks the key; absent and null both
/// mean none.
std::optional<QList<FolderPair>> readFolderPairs(const QJsonObject &object)
{
    const QJsonValue value = object.value(folderPairsKey);
    if (value.isUndefined() || value.isNull())
        return QList<FolderPair>();
    if (!value.isArray())
        return std::nullopt;
    QList<FolderPair> pairs;
    for (const QJsonValue &item : value.toArray()) {
        std::optional<FolderPair> pair = readFolderPair(item);
        if (!pair)
            return std::nullopt;
        pairs.append(std::move(*pair));
    }
    return pairs;
}

QJsonArray folderPairsArray(const QList<FolderPair> &pairs)
{
    QJsonArray array;
    for (const FolderPair &pair : pairs)
        array.append(QJsonObject {{directionKey, rawValue(pair.direction)},
            {localPathKey, pair.localPath}, {remotePathKey, pair.remotePath}});
    return array;
}

std::optional<Site> readSite(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QUuid> id = readId(object);
    const std::optional<QString> name = readString(object, nameKey);
    const std::optional<QString> host = readString(object, hostKey);
    const std::optional<qint64> port = readPort(object);
    const std::optional<QString> username = readString(object, usernameKey);
    const std::optional<std::optional<SiteColor>> color = readColor(object);
    const std::optional<ConnectionSecurity> security = readSecurity(object);
    const std::optional<std::optional<CertificateFingerprint>> pinned
        = readPinnedCertificate(object);
    const std::optional<RemoteProtocol> protocol = readProtocol(object);
    const std::optional<QString> identityFile = readIdentityFile(object);
    std::optional<QList<FolderPair>> folderPairs = readFolderPairs(object);
    if (!id || !name || !host || !port || !username || !color || !security || !pinned || !protocol
        || !identityFile || !folderPairs)
        return std::nullopt;
    return Site {*id, *name, *host, *port, *username, *color, *security, *pinned, *protocol,
        *identityFile, std::move(*folderPairs)};
}

} // namespace

std::optional<QList<Site>> decodeSiteFile(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<Site> sites;
    sites.reserve(array.size());
    for (const auto &value : array) {
        std::optional<Site> site = readSite(value);
        if (!site)
            return std::nullopt;
        sites.append(std::move(*site));
    }
    return sites;
}

QByteArray encodeSiteFile(const QList<Site> &sites)
{
    QJsonArray array;
    for (const Site &site : sites) {
        // QJsonObject keeps its keys sorted, which gives the file's member order.
        QJsonObject object;
        if (site.color)
            object.insert(colorKey, rawValue(*site.color));
        if (!site.folderPairs.isEmpty())
            object.insert(folderPairsKey, folderPairsArray(site.folderPairs));
        object.insert(hostKey, site.host);
        object.insert(idKey, site.id.toString(QUuid::WithoutBraces).toUpper());
        if (!site.identityFile.isEmpty())
            object.insert(identityFileKey, site.identityFile);
        object.insert(nameKey, site.name);
        if (site.pinnedCertificate)
            object.insert(pinnedCertificateKey, site.pinnedCertificate->text());
        object.insert(portKey, QJsonValue(site.port));
        object.insert(protocolKey, rawValue(site.protocol));
        object.insert(securityKey, rawValue(site.security));
        object.insert(usernameKey, site.username);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace Orvanta
